#pragma once

#include <QCborValue>
#include <QString>

#include <stdexcept>

namespace zelmo::engine {

// The failure of a channel call: the error a handler replied with, or "not_implemented" when no
// handler knows the channel or the method.
class ChannelError : public std::runtime_error {
public:
    static constexpr const char* kNotImplemented = "not_implemented";

    ChannelError(QString code, QString message, QCborValue details = {});
    static ChannelError notImplemented(const QString& what);

    const QString& code() const { return m_code; }
    const QString& message() const { return m_message; }
    const QCborValue& details() const { return m_details; }
    bool isNotImplemented() const { return m_code == QLatin1String(kNotImplemented); }

private:
    QString m_code;
    QString m_message;
    QCborValue m_details;
};

}  // namespace zelmo::engine
