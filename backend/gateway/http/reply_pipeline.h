#pragma once

#include "http/client_presence.h"
#include "http/file_span.h"
#include "http/http_reply.h"
#include "http/http_request.h"

#include <QCoroTask>
#include <QHttpServerResponder>
#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;

namespace zelmo::gateway {

class ConnectionGuard;

// The requests of one connection, answered one at a time and in the order they came, as HTTP/1.1
// asks of a client that sends its next requests before it has the answers (pipelining). The next
// request is started only once the system has taken all but kLowWater bytes of the reply before it,
// and meanwhile the connection's guard reads nothing more: what waits for one connection is one reply
// and the requests already read, whatever the client sends or fails to read. A file is read kChunk
// bytes at a time as the client takes it. A request whose client has gone is marked so for its service.
class ReplyPipeline final : public QObject {
public:
    // Makes the reply to a request, errors included.
    using Answer = std::function<QCoro::Task<HttpReply>(HttpRequest request, QByteArray subject)>;

    static constexpr qint64 kChunk = 256 * 1024;
    static constexpr qint64 kLowWater = 64 * 1024;

    // Becomes a child of `socket`; `guard` (which may be null) is the connection's.
    ReplyPipeline(QTcpSocket& socket, ConnectionGuard* guard, Answer answer);

    // `subject` names the request in the log of a failure.
    void submit(HttpRequest request, QHttpServerResponder responder, QByteArray subject);

private:
    struct Waiting {
        HttpRequest request;
        QHttpServerResponder responder;
        QByteArray subject;
        std::shared_ptr<ClientPresence> client;
    };

    static QCoro::Task<> sendWhenReady(QPointer<ReplyPipeline> self, QCoro::Task<HttpReply> pending);
    void pump();
    void startNext();
    void send(HttpReply reply);
    // Hands the socket more of the file being sent, and ends the turn once the reply is nearly out.
    void topUp();
    void finish();
    void holdReading(bool hold);

    QTcpSocket& m_socket;
    ConnectionGuard* const m_guard;
    const Answer m_answer;
    std::deque<Waiting> m_waiting;
    bool m_answering = false;  // a reply is being made or written
    bool m_pumping = false;
    std::optional<QHttpServerResponder> m_responder;
    std::shared_ptr<ClientPresence> m_client;
    std::shared_ptr<FileSpan> m_file;
    qint64 m_fileLeft = 0;
};

}  // namespace zelmo::gateway
