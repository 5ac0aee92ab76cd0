/*
 * Splits the text at the first "#" and then the first "?", and decodes the query into pairs.
 * "/sms?to=%2B1555#x" gives the path "/sms" and the pair "to", "+1555". Problems are recorded in
 * the location, not thrown, and a path without a leading slash ends parsing before its query is
 * decoded.
 */
#include "routing/location.h"

#include "routing/uri.h"

using namespace Qt::StringLiterals;

namespace zelmo::routing {

Location Location::parse(const QString& text) {
    Location location;
    location.m_text = text;

    const QStringView withoutFragment = QStringView(text).left(text.indexOf(u'#'));
    const qsizetype queryStart = withoutFragment.indexOf(u'?');
    // Without a "?" queryStart is -1, and left(-1) returns the whole view; the cut at "#" relies
    // on the same rule.
    location.m_path = withoutFragment.left(queryStart).toString();
    if (queryStart >= 0) {
        location.m_query = withoutFragment.mid(queryStart + 1).toString();
    }

    if (!location.m_path.startsWith(u'/')) {
        location.m_problem = u"The location \"%1\" is not an absolute path."_s.arg(text);
        return location;
    }

    for (const QStringView item : QStringView(location.m_query).split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype equals = item.indexOf(u'=');
        const auto key = Uri::decodeComponent(item.left(equals));
        const auto value = Uri::decodeComponent(equals < 0 ? QStringView() : item.mid(equals + 1));
        if (!key || !value) {
            // The malformed item is left out, while the remaining ones are still decoded.
            location.m_problem = u"The query of \"%1\" has a malformed percent-encoding."_s.arg(text);
            continue;
        }
        location.m_queryItems.append({*key, *value});
    }
    return location;
}

std::optional<QString> Location::queryParameter(const QString& key) const {
    for (const auto& [itemKey, value] : m_queryItems) {
        if (itemKey == key) {
            return value;
        }
    }
    return std::nullopt;
}

QUrl Location::uri() const {
    QUrl url;
    url.setPath(m_path, QUrl::TolerantMode);
    if (!m_query.isEmpty()) {
        url.setQuery(m_query, QUrl::TolerantMode);
    }
    return url;
}

}  // namespace zelmo::routing
