#include "http/reply_pipeline.h"

#include "http/connection_guard.h"

#include <QPointer>
#include <QTcpSocket>

namespace zelmo::gateway {

ReplyPipeline::ReplyPipeline(QTcpSocket& socket, ConnectionGuard* guard, Answer answer)
    : QObject(&socket), m_socket(socket), m_guard(guard), m_answer(std::move(answer)) {
    connect(&m_socket, &QTcpSocket::bytesWritten, this, &ReplyPipeline::topUp);
    connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
        if (m_client) {
            m_client->markGone();
        }
        for (const Waiting& waiting : m_waiting) {
            waiting.client->markGone();
        }
    });
}

void ReplyPipeline::submit(HttpRequest request, QHttpServerResponder responder, QByteArray subject) {
    auto client = std::make_shared<ClientPresence>();
    request.client = client;
    m_waiting.push_back(Waiting{std::move(request), std::move(responder), std::move(subject), std::move(client)});
    pump();
}

void ReplyPipeline::pump() {
    // A reply made at once ends its turn inside startNext(); the loop, not recursion, starts the next.
    if (m_pumping) {
        return;
    }
    m_pumping = true;
    while (!m_answering && !m_waiting.empty()) {
        startNext();
    }
    m_pumping = false;
    holdReading(m_answering);
}

void ReplyPipeline::holdReading(bool hold) {
    if (m_guard) {
        m_guard->holdReading(hold);
    }
}

void ReplyPipeline::startNext() {
    Waiting next = std::move(m_waiting.front());
    m_waiting.pop_front();
    m_answering = true;
    holdReading(true);
    m_responder.emplace(std::move(next.responder));
    m_client = std::move(next.client);
    sendWhenReady(this, m_answer(std::move(next.request), std::move(next.subject)));
}

// Runs detached: the connection (and this pipeline with it) may go while the reply is being made.
QCoro::Task<> ReplyPipeline::sendWhenReady(QPointer<ReplyPipeline> self, QCoro::Task<HttpReply> pending) {
    HttpReply reply = co_await std::move(pending);
    if (self) {
        self->send(std::move(reply));
    }
}

void ReplyPipeline::send(HttpReply reply) {
    if (!m_socket.isOpen()) {
        m_waiting.clear();  // nobody to answer
        finish();
        return;
    }
    m_responder->writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    if (!reply.contentType.isEmpty()) {
        m_responder->writeHeader("Content-Type", reply.contentType);
    }
    for (const auto& [name, value] : reply.headers) {
        m_responder->writeHeader(name, value);
    }
    m_responder->writeHeader("Content-Length", QByteArray::number(reply.bodySize()));
    // Ends the head; a file's body follows a chunk at a time.
    m_responder->writeBody(reply.body);
    m_responder.reset();
    if (reply.file) {
        m_file = std::move(reply.file);
        m_fileLeft = m_file->length();
    }
    topUp();
}

void ReplyPipeline::topUp() {
    while (m_file && m_socket.bytesToWrite() < kChunk) {
        const QByteArray chunk = m_fileLeft > 0 ? m_file->next(kChunk) : QByteArray();
        if (chunk.isEmpty() && m_fileLeft > 0) {
            // The file shrank under the reply: its announced length can no longer be kept.
            m_file.reset();
            m_socket.abort();
            return;
        }
        m_socket.write(chunk);
        m_fileLeft -= chunk.size();
        if (m_fileLeft == 0) {
            m_file.reset();
        }
    }
    if (m_answering && !m_responder && !m_file && m_socket.bytesToWrite() <= kLowWater) {
        finish();
    }
}

void ReplyPipeline::finish() {
    m_answering = false;
    m_responder.reset();
    m_client.reset();
    m_file.reset();
    pump();
}

}  // namespace zelmo::gateway
