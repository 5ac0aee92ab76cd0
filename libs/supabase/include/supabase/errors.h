#pragma once

#include "base/json.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace zelmo::supabase {

// Base of every failure the backend client throws. what() is the server's (or transport's) message.
class SupabaseError : public std::runtime_error {
public:
    explicit SupabaseError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// A REST (database) failure: the {code, message, details, hint} body, and the HTTP status.
class PostgrestError : public SupabaseError {
public:
    PostgrestError(const QString& message, std::optional<QString> code, Json details = nullptr,
                   std::optional<QString> hint = std::nullopt, int httpStatus = 0)
        : SupabaseError(message), m_code(std::move(code)), m_details(std::move(details)),
          m_hint(std::move(hint)), m_httpStatus(httpStatus) {}

    const std::optional<QString>& code() const { return m_code; }
    // Usually a string, an array for some embed errors, null when absent.
    const Json& details() const { return m_details; }
    const std::optional<QString>& hint() const { return m_hint; }
    int httpStatus() const { return m_httpStatus; }

private:
    std::optional<QString> m_code;
    Json m_details;
    std::optional<QString> m_hint;
    int m_httpStatus;
};

// An authentication-service failure. Subclasses name the situation; all of them are AuthErrors.
class AuthError : public SupabaseError {
public:
    AuthError(const QString& message, int httpStatus = 0, std::optional<QString> code = std::nullopt)
        : SupabaseError(message), m_httpStatus(httpStatus), m_code(std::move(code)) {}

    int httpStatus() const { return m_httpStatus; }
    const std::optional<QString>& code() const { return m_code; }
    // Server-side trouble worth retrying later (5xx and gateway statuses); refusals are not.
    bool isRetryable() const {
        return (m_httpStatus >= 500 && m_httpStatus <= 504) || (m_httpStatus >= 520 && m_httpStatus <= 530);
    }

private:
    int m_httpStatus;
    std::optional<QString> m_code;
};

// No session when one is needed (signed out, or the refresh token was refused).
class AuthSessionMissingError : public AuthError {
public:
    AuthSessionMissingError() : AuthError(QStringLiteral("Auth session missing!"), 400, QStringLiteral("session_not_found")) {}
};

// A request of a client bound to one session, made after another session began: it was never sent, so
// that no request goes out with the credentials of whoever signed in next.
class AuthSessionEndedError : public AuthError {
public:
    AuthSessionEndedError()
        : AuthError(QStringLiteral("The session this request belongs to has ended"), 0, QStringLiteral("session_ended")) {}
};

// A file-storage failure. statusCode is the body's semantic status ("404", "409", ...), when given.
class StorageError : public SupabaseError {
public:
    StorageError(const QString& message, std::optional<QString> statusCode = std::nullopt,
                 std::optional<QString> error = std::nullopt, std::optional<QString> code = std::nullopt,
                 int httpStatus = 0)
        : SupabaseError(message), m_statusCode(std::move(statusCode)), m_error(std::move(error)),
          m_code(std::move(code)), m_httpStatus(httpStatus) {}

    const std::optional<QString>& statusCode() const { return m_statusCode; }
    const std::optional<QString>& error() const { return m_error; }
    // The body's machine code ("NoSuchKey", "ResourceAlreadyExists", ...), on newer servers.
    const std::optional<QString>& code() const { return m_code; }
    // The HTTP status, which is 400 for most failures whatever statusCode says.
    int httpStatus() const { return m_httpStatus; }

private:
    std::optional<QString> m_statusCode;
    std::optional<QString> m_error;
    std::optional<QString> m_code;
    int m_httpStatus;
};

// An edge function answered with a non-2xx status (or its relay failed). details is the parsed body:
// an object, a string, or null.
class FunctionError : public SupabaseError {
public:
    FunctionError(int status, Json details, bool relayError = false)
        : SupabaseError(QStringLiteral("Edge function returned status %1").arg(status)), m_status(status),
          m_details(std::move(details)), m_relayError(relayError) {}

    int status() const { return m_status; }
    const Json& details() const { return m_details; }
    bool relayError() const { return m_relayError; }

private:
    int m_status;
    Json m_details;
    bool m_relayError;
};

// A realtime channel failed or was closed by the server (reason as the server gave it).
class RealtimeError : public SupabaseError {
public:
    using SupabaseError::SupabaseError;
};

// The request never got an answer: DNS, connection refused or reset, TLS failure, time-out.
class NetworkError : public SupabaseError {
public:
    using SupabaseError::SupabaseError;
};

}  // namespace zelmo::supabase
