#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <utility>

namespace zelmo::supabase {

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// One request as it goes on the wire: the URL is complete, query already encoded.
struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;

    void setHeader(const QByteArray& name, const QByteArray& value);
};

}  // namespace zelmo::supabase
