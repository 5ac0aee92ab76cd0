#pragma once

#include "base/json.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>

namespace zelmo::ringlane {

// One ICE server. Its text form never shows the user name or the credential.
struct TxIceServer {
    QStringList urls;
    std::optional<QString> username;
    std::optional<QString> credential;

    Json toJson() const;
    QString toString() const;
    bool operator==(const TxIceServer&) const = default;
};

std::size_t qHash(const TxIceServer& server, std::size_t seed = 0);

}  // namespace zelmo::ringlane
