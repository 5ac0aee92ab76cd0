#pragma once

#include <QString>

#include <exception>

namespace zelmo::gateway {

// A message could not be sent. `notAttempted` when the settings leave nothing to try (no settings,
// sending switched off, no password secret): nothing reached a mail server. Otherwise the attempt
// failed: settings that cannot be used, or the mail server refused or did not answer in time, with
// its reply where there was one. The message never holds the password.
class MailError : public std::exception {
public:
    explicit MailError(QString message, bool notAttempted = false)
        : m_message(std::move(message)), m_notAttempted(notAttempted) {}

    static MailError notAttempted(QString message) { return MailError(std::move(message), true); }

    const char* what() const noexcept override { return "mail not sent"; }
    const QString& message() const { return m_message; }
    bool wasNotAttempted() const { return m_notAttempted; }

private:
    QString m_message;
    bool m_notAttempted;
};

}  // namespace zelmo::gateway
