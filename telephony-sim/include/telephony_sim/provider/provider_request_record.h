#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QString>

#include <utility>
#include <vector>

namespace zelmo::telsim {

// One request as the provider API saw it and what it answered, with secrets masked.
struct ProviderRequestRecord {
    QDateTime at;
    QString method;
    QString path;
    QString query;
    QString authorization;  // masked
    bool keyValid = false;  // whether it carried the account's API key
    Json body;              // parsed and masked; the raw text when it is not JSON
    int status = 0;
    Json response;  // masked; a file answer shows as its size and type
    // The query's names and values, decoded, in the order they came.
    std::vector<std::pair<QString, QString>> queryItems;
};

}  // namespace zelmo::telsim
