/*
 * Carries a failed statement's error fields up to whoever catches it, as an immutable exception
 * that handlers can tell apart by code().
 */
#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace zelmo::gateway {

// A failed statement, with the fields PostgreSQL reports (SQLSTATE, message, detail, hint).
class DbError : public std::exception {
public:
    DbError(QString code, QString message, std::optional<QString> details = std::nullopt,
            std::optional<QString> hint = std::nullopt)
        : m_code(std::move(code)), m_message(std::move(message)), m_details(std::move(details)),
          m_hint(std::move(hint)) {}

    // A fixed text, so a handler that logs only what() shows nothing of the database's message;
    // that needs message().
    const char* what() const noexcept override { return "database error"; }
    const QString& code() const { return m_code; }
    const QString& message() const { return m_message; }
    const std::optional<QString>& details() const { return m_details; }
    const std::optional<QString>& hint() const { return m_hint; }

private:
    // An SQLSTATE, such as 23505 for a unique violation.
    QString m_code;
    QString m_message;
    // None when no detail was given, which differs from an empty text.
    std::optional<QString> m_details;
    std::optional<QString> m_hint;
};

}  // namespace zelmo::gateway
