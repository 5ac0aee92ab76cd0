#pragma once

#include <QString>

#include <exception>

namespace zelmo::gateway {

// A message could not be sent: settings missing or unusable, or the mail server refused or did not
// answer. The message never holds the password.
class MailError : public std::exception {
public:
    explicit MailError(QString message) : m_message(std::move(message)) {}

    const char* what() const noexcept override { return "mail not sent"; }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

}  // namespace zelmo::gateway
