#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

namespace zelmo::routing {

// A location as the application navigates to it: an absolute path, optionally followed by a query
// part ("/sms?to=%2B15551234567"). A fragment, if any, is dropped. Parsing never fails; a location
// that is not an absolute path or whose query does not decode is kept but reports a problem, so the
// guard still sees it and the router can show its error page for it.
class Location {
public:
    using QueryItem = std::pair<QString, QString>;

    Location() = default;
    static Location parse(const QString& text);

    // The text as it was navigated to.
    const QString& text() const { return m_text; }
    // The path without query or fragment, still percent-encoded ("/contacts/a%2Fb").
    const QString& path() const { return m_path; }

    // Query keys and values, each percent-decoded once, in order, duplicates kept.
    const QList<QueryItem>& queryItems() const { return m_queryItems; }
    // The first value given for `key`; an empty value ("?to=" or "?to") is present and empty.
    std::optional<QString> queryParameter(const QString& key) const;

    bool isValid() const { return m_problem.isEmpty(); }
    const QString& problem() const { return m_problem; }

    // The location as a relative URL (path and query, encoding kept as navigated).
    QUrl uri() const;

private:
    QString m_text;
    QString m_path;
    QString m_query;
    QList<QueryItem> m_queryItems;
    QString m_problem;
};

}  // namespace zelmo::routing
