#pragma once

#include "features/calls/data/call_repository.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace zelmo {

// The recent-calls feed behind CallRepository::watchHistory: the user's latest calls at once, then
// once more for each change the table stream of the user's call logs reports. Queries never overlap:
// changes that arrive while one runs are taken afterwards, one query each, in order. The first error
// ends the feed; destroying the watch ends it silently.
class CallHistoryWatch {
public:
    CallHistoryWatch(CallRepository repository, supabase::SupabaseClient& client, QString userId,
                     CallRepository::ListListener onData, CallRepository::ErrorListener onError);
    ~CallHistoryWatch();
    CallHistoryWatch(const CallHistoryWatch&) = delete;
    CallHistoryWatch& operator=(const CallHistoryWatch&) = delete;

private:
    QCoro::Task<> start();
    QCoro::Task<> drain();
    // Runs one query and hands its rows on; false when the feed has ended meanwhile.
    QCoro::Task<bool> emitLatest();
    void fail(std::exception_ptr error);

    CallRepository m_repository;
    supabase::SupabaseClient& m_client;
    QString m_userId;
    CallRepository::ListListener m_onData;
    CallRepository::ErrorListener m_onError;
    std::unique_ptr<supabase::TableStream> m_stream;
    int m_pending = 0;
    bool m_querying = true;  // the first query runs from the start
    bool m_ended = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace zelmo
