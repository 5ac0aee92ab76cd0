#pragma once

#include "http/client_presence.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

namespace zelmo::gateway {

// A request as the services see it: method, path below the service prefix (still percent-encoded),
// decoded query pairs in order, lower-cased headers, body, caller address, and (when the request
// waits to be answered) whether the caller is still there and whose turn it takes.
struct HttpRequest {
    QString method;
    QString path;
    QList<QPair<QString, QString>> query;
    QHash<QByteArray, QByteArray> headers;
    QByteArray body;
    QString remoteAddress;
    std::shared_ptr<const ClientPresence> client;
    // Whom the request counts against where requests wait their turn: its verified user, else its address.
    QString caller;
    // Whether `caller` is a signed-in user, not an address.
    bool callerIsUser = false;
    // Whether the caller holds the service key: the operator's own scripts, trusted and not budgeted.
    bool callerIsService = false;

    // A caller without a user: anyone holding the public key (or none), known only by its address.
    bool anonymousCaller() const { return !callerIsUser && !callerIsService; }
    bool clientGone() const { return client && client->gone(); }
    QByteArray header(const QByteArray& lowerName) const { return headers.value(lowerName); }
    QString queryValue(const QString& key) const {
        for (const auto& [k, v] : query) {
            if (k == key) {
                return v;
            }
        }
        return {};
    }
};

}  // namespace zelmo::gateway
