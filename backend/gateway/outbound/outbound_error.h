#pragma once

#include <QString>

#include <exception>

namespace zelmo::gateway {

// An outside service could not be reached or did not answer in time (the function answers 502).
// The message names what failed, never a secret.
class OutboundError : public std::exception {
public:
    explicit OutboundError(QString message) : m_message(std::move(message)) {}

    const char* what() const noexcept override { return "outbound request failed"; }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

}  // namespace zelmo::gateway
