/*
 * An exception that can travel over a channel: code, message and details stay separate, while
 * what() joins the first two, as in "refused: not today".
 */
#include "engine/channel_error.h"

namespace zelmo::engine {

// The base is initialised first, so its text is built before code and message are moved away.
ChannelError::ChannelError(QString code, QString message, QCborValue details)
    : std::runtime_error((code + QStringLiteral(": ") + message).toStdString()),
      m_code(std::move(code)),
      m_message(std::move(message)),
      m_details(std::move(details)) {}

ChannelError ChannelError::notImplemented(const QString& what) {
    return ChannelError(QString::fromLatin1(kNotImplemented), what + QStringLiteral(" is not implemented"));
}

}  // namespace zelmo::engine
