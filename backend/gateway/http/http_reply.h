#pragma once

#include "http/file_span.h"

#include <base/json.h>

#include <QByteArray>
#include <QList>
#include <QPair>

#include <memory>

namespace zelmo::gateway {

// A complete response; services build one and the server writes it.
struct HttpReply {
    int status = 200;
    QByteArray contentType = "application/json; charset=utf-8";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Refuses what its caller may keep asking for in a loop (a wrong password): like a 429, one of many
    // refusals of the same address is answered after a pause (RefusalPacing).
    bool refusal = false;
    // Sent in place of `body` when set: a file streamed as the client takes it.
    std::shared_ptr<FileSpan> file = nullptr;

    bool paced() const { return refusal || status == 429; }
    qint64 bodySize() const { return file ? file->length() : body.size(); }

    static HttpReply json(int status, const Json& value) {
        return HttpReply{status, "application/json; charset=utf-8", {}, QByteArray::fromStdString(value.dump())};
    }
    // A request turned away because too much waits already, or it waited too long: worth a retry. Paced
    // as a refusal: turned away at once, a client that ignores Retry-After would ask again without pause
    // (strangers' sign-ins from many addresses, each past its queue's bounds, thousands a second).
    static HttpReply busy() {
        HttpReply reply = json(503, Json{{"message", "Service busy"},
                                         {"hint", "Too many requests are waiting; try again shortly."}});
        reply.refusal = true;
        return reply.with("Retry-After", "1");
    }
    static HttpReply empty(int status) { return HttpReply{status, {}, {}, {}}; }
    HttpReply& with(QByteArray name, QByteArray value) {
        headers.append({std::move(name), std::move(value)});
        return *this;
    }
};

}  // namespace zelmo::gateway
