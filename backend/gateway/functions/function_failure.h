#pragma once

#include "functions/edge_function.h"

#include <QByteArray>
#include <QString>

#include <exception>

namespace zelmo::gateway {

// A function refusing a request (bad input, a caller without the right, a provider that said no).
// Thrown from anywhere inside a function; FunctionsService answers it as {"error", "code"} with its
// status, so a refusal never surfaces as a server error.
class FunctionFailure : public std::exception {
public:
    FunctionFailure(int status, QByteArray code, QString message)
        : m_status(status), m_code(std::move(code)), m_message(std::move(message)) {}

    static FunctionFailure badInput(QByteArray code, QString message) {
        return FunctionFailure(400, std::move(code), std::move(message));
    }

    const char* what() const noexcept override { return "function refused the request"; }
    int status() const { return m_status; }
    const QByteArray& code() const { return m_code; }
    const QString& message() const { return m_message; }
    HttpReply reply() const { return EdgeFunction::error(m_status, m_code.constData(), m_message); }

private:
    int m_status;
    QByteArray m_code;
    QString m_message;
};

}  // namespace zelmo::gateway
