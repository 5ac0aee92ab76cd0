#pragma once

#include "base/json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <map>

namespace zelmo::telsim {

// One request to the provider API, as its endpoints see it.
struct ProviderRequest {
    QString method;  // "GET", "POST", …
    QString path;    // decoded, without the query
    QUrlQuery query;
    std::map<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
    // The body parsed as JSON; discarded when the body is not JSON, null when it is empty.
    Json json;
    // The values of the route's ":name" segments, in order.
    QStringList arguments;
};

}  // namespace zelmo::telsim
