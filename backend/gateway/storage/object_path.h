#pragma once

#include <QString>

#include <optional>

namespace zelmo::gateway {

// "<bucket>/<name>" taken from a request path. Names keep to the allowed character set and may not
// contain empty, "." or ".." segments; on disk objects are stored by id, never by name.
struct ObjectPath {
    QString bucket;
    QString name;

    QString key() const { return bucket + QLatin1Char('/') + name; }
    // `encoded` is the percent-encoded remainder of the URL path, e.g. "uploads/calls/a%20b.wav".
    static std::optional<ObjectPath> parse(const QString& encoded, bool nameRequired);
    static bool validName(const QString& name);
};

}  // namespace zelmo::gateway
