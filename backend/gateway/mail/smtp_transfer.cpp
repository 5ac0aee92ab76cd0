#include "mail/smtp_transfer.h"

#include "mail/mail_error.h"
#include "mail/mime_message.h"

#include <QHostAddress>
#include <QRegularExpression>

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace zelmo::gateway {
namespace {

struct Upload {
    const QByteArray& data;
    qsizetype offset = 0;
};

size_t readUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    const qsizetype n = std::min(qsizetype(size * count), upload->data.size() - upload->offset);
    std::memcpy(buffer, upload->data.constData() + upload->offset, size_t(n));
    upload->offset += n;
    return size_t(n);
}

bool isLoopback(const QString& host) {
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

// Host names and addresses only, so the settings cannot reshape the URL handed to curl.
bool isHostName(const QString& host) {
    static const QRegularExpression name(QStringLiteral("^([A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*|[0-9A-Fa-f:.]+)$"));
    return host.size() <= 253 && name.match(host).hasMatch();
}

}  // namespace

SmtpTransfer SmtpTransfer::plan(const SmtpSettings& settings, const std::optional<QByteArray>& password,
                                const MailMessage& message, const QDateTime& now) {
    if (!settings.isActive) {
        throw MailError(QStringLiteral("outgoing mail is switched off"));
    }
    if (settings.host.isEmpty() || settings.fromEmail.isEmpty()) {
        throw MailError(QStringLiteral("outgoing mail is not configured"));
    }
    if (!isHostName(settings.host) || settings.port < 1 || settings.port > 65535) {
        throw MailError(QStringLiteral("the mail server's host or port is not valid"));
    }
    SmtpTransfer transfer;
    QString scheme = QStringLiteral("smtp");
    if (settings.encryption == QLatin1String("ssl")) {
        scheme = QStringLiteral("smtps");
    } else if (settings.encryption == QLatin1String("tls")) {
        transfer.startTls = true;
    } else if (settings.encryption != QLatin1String("none")) {
        throw MailError(QStringLiteral("unknown mail encryption setting"));
    } else if (!isLoopback(settings.host)) {
        throw MailError(QStringLiteral("unencrypted mail is only sent to this machine"));
    }
    const QString host = settings.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + settings.host + QLatin1Char(']')
                                                                   : settings.host;
    transfer.url = QStringLiteral("%1://%2:%3").arg(scheme, host).arg(settings.port).toUtf8();
    if (!settings.username.isEmpty()) {
        if (!password) {
            throw MailError(QStringLiteral("the mail password (SMTP_PASSWORD) is not set"));
        }
        transfer.username = settings.username.toUtf8();
        transfer.password = *password;
    }
    transfer.content = MimeMessage::compose(settings.fromName, settings.fromEmail, settings.replyTo, message, now);
    transfer.from = '<' + settings.fromEmail.toUtf8() + '>';
    transfer.to = '<' + message.to.toUtf8() + '>';
    return transfer;
}

QString SmtpTransfer::perform() const {
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        return QStringLiteral("could not start a mail transfer");
    }
    CURL* handle = curl.get();
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> recipients(curl_slist_append(nullptr, to.constData()),
                                                                  &curl_slist_free_all);
    Upload upload{content};
    curl_easy_setopt(handle, CURLOPT_URL, url.constData());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, std::min(10L, timeLimitSeconds));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, timeLimitSeconds);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (startTls) {
        curl_easy_setopt(handle, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    }
    if (!username.isEmpty()) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, username.constData());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, &readUpload);
    curl_easy_setopt(handle, CURLOPT_READDATA, &upload);
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    const CURLcode result = curl_easy_perform(handle);
    return result == CURLE_OK ? QString() : QString::fromUtf8(curl_easy_strerror(result));
}

}  // namespace zelmo::gateway
