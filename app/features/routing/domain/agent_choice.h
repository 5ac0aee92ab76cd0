#pragma once

#include <QString>

#include <optional>

namespace zelmo {

// One active user that can take routed calls or join a ring group.
struct AgentChoice {
    std::optional<QString> extension;
    QString id;
    QString name;

    bool operator==(const AgentChoice&) const = default;
};

}  // namespace zelmo
