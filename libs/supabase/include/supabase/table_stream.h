#pragma once

#include "supabase/filter_value.h"
#include "supabase/realtime_client.h"
#include "supabase/request_executor.h"
#include "supabase/stream_rows.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace zelmo::supabase {

struct StreamOptions {
    QString table;
    QString schema = QStringLiteral("public");
    QStringList primaryKey{QStringLiteral("id")};
    // Only rows whose `column` equals `value`.
    std::optional<std::pair<QString, FilterValue>> equals;
    std::optional<QString> orderBy;
    bool ascending = false;
    std::optional<int> limit;
};

// A live list of a table's rows: a full read, then every change applied by primary key; each emission
// is the whole current list. Reads again whenever the channel is re-joined after a reconnect. A failed
// read is reported and ends the stream, as does the server closing the channel; channel errors are
// reported and the channel recovers by itself. Destroying the stream leaves the channel; a stream
// must not outlive the client that made it.
class TableStream {
public:
    using DataCallback = std::function<void(const Json& rows)>;
    using ErrorCallback = std::function<void(std::exception_ptr error)>;

    TableStream(RequestExecutor& executor, RealtimeClient& realtime, StreamOptions options, DataCallback onData,
                ErrorCallback onError);
    ~TableStream();
    TableStream(const TableStream&) = delete;
    TableStream& operator=(const TableStream&) = delete;

    // Stops the stream and leaves its channel; no callback runs afterwards.
    void cancel();

private:
    QCoro::Task<> fetch();
    void fail(std::exception_ptr error, bool end);
    void emitRows();

    RequestExecutor& m_executor;
    RealtimeClient& m_realtime;
    StreamOptions m_options;
    DataCallback m_onData;
    ErrorCallback m_onError;
    StreamRows m_rows;
    std::shared_ptr<RealtimeChannel> m_channel;
    quint64 m_fetchGeneration = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace zelmo::supabase
