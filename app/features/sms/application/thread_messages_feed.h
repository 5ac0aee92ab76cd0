#pragma once

#include "features/sms/data/sms_repository.h"
#include "features/sms/domain/sms_message.h"

#include "state/stream_provider.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmo {

// A conversation's whole list of messages, newest first, live. The message stream's read returns the
// newest rows up to the server's cap, and what arrives later comes on top of them; when that read was
// cut at the cap, every older message is read in pages up to its oldest row, and again whenever the
// stream's oldest row changes (a fresh read after a reconnect), so no message is left out unsaid.
class ThreadMessagesFeed : public std::enable_shared_from_this<ThreadMessagesFeed> {
public:
    using Sink = state::StreamSink<std::vector<SmsMessage>>;

    ThreadMessagesFeed(std::shared_ptr<SmsRepository> repository, QString threadId, Sink sink);

    void start();
    // Nothing reaches the sink afterwards.
    void stop();

private:
    void take(std::vector<SmsMessage> newest);
    QCoro::Task<> readOlder(QDateTime through, quint64 generation);
    void emitAll();

    std::shared_ptr<SmsRepository> m_repository;
    QString m_threadId;
    Sink m_sink;
    std::unique_ptr<supabase::TableStream> m_stream;
    std::vector<SmsMessage> m_newest;
    // Messages up to m_olderThrough, once read.
    std::vector<SmsMessage> m_older;
    std::optional<QDateTime> m_olderThrough;
    quint64 m_generation = 0;
    bool m_stopped = false;
};

}  // namespace zelmo
