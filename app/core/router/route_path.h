#pragma once

#include <QString>

namespace zelmo {

// A path as the route tables match it: without its query, and one trailing slash does not make
// another page.
inline QString routePath(const QString& path) {
    const QString bare = path.section(QLatin1Char('?'), 0, 0);
    return bare.size() > 1 && bare.endsWith(QLatin1Char('/')) ? bare.chopped(1) : bare;
}

}  // namespace zelmo
