#pragma once

#include <QString>
#include <QUrl>

#include <stdexcept>

namespace zelmo {

// A voicemail download that did not end in a saved file: an HTTP status outside 200–299, a network
// failure, a stall, a file over the size limit or a file that could not be written. Its text names
// the address without its query, so a link's token never reaches the screen or a log.
class VoicemailDownloadError : public std::runtime_error {
public:
    VoicemailDownloadError(const QString& message, const QUrl& address)
        : std::runtime_error(QStringLiteral("%1, uri = %2").arg(message, shown(address)).toStdString()),
          m_message(message) {}

    // "Voicemail download failed (404)" and the like, without the address.
    const QString& message() const { return m_message; }
    // The address as the error's text shows it.
    static QString shown(const QUrl& address) {
        return address.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
    }

private:
    QString m_message;
};

}  // namespace zelmo
