#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace zelmo::telsim {

// A path whose ":name" segments match any one segment, e.g. "/v2/calls/:id/actions/hangup".
class RoutePattern {
public:
    explicit RoutePattern(const QString& pattern);

    // The values of the ":name" segments, in order, when `path` fits; nothing otherwise.
    std::optional<QStringList> match(const QString& path) const;

private:
    QStringList m_segments;
};

}  // namespace zelmo::telsim
