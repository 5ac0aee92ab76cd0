/*
 * Splits sending into a checking step and a blocking step. plan() refuses unusable settings before
 * a connection is opened and gathers the URL, login, envelope and content into one value.
 * perform() gives that value to curl, whose callbacks feed the content, watch the deadline and
 * track the socket through objects on perform()'s stack. Failures of the transfer come back as
 * text, while those of planning are thrown.
 */
#include "mail/smtp_transfer.h"

#include "mail/mail_error.h"
#include "mail/mime_message.h"

#include <QHostAddress>
#include <QRegularExpression>

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>

namespace zelmo::gateway {
namespace {

// A read position over the message; it refers to the bytes, so they must outlive the transfer.
struct Upload {
    const QByteArray& data;
    qsizetype offset = 0;
};

// curl calls this until it returns 0, which ends the message. With 100000 bytes of content and a
// 65536-byte buffer the calls return 65536, 34464 and then 0.
size_t readUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    const qsizetype n = std::min(qsizetype(size * count), upload->data.size() - upload->offset);
    std::memcpy(buffer, upload->data.constData() + upload->offset, size_t(n));
    upload->offset += n;
    return size_t(n);
}

// curl's time limit does not cover every wait (the reply to the message data waits up to two
// minutes), so the progress callback, which curl also calls while it waits for a reply, enforces it.
struct Deadline {
    // Steady time, so a change of the system clock neither shortens nor extends the limit.
    std::chrono::steady_clock::time_point at;
    bool passed = false;
};

// A nonzero return makes curl abort with its callback error rather than its timeout error; the
// flag lets perform() still report a timeout.
int checkDeadline(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* deadline = static_cast<Deadline*>(user);
    deadline->passed = std::chrono::steady_clock::now() >= deadline->at;
    return deadline->passed ? 1 : 0;
}

// The connection's socket, so a failed transfer can cut it: curl would otherwise wait for the
// reply to its QUIT on a server that stopped answering.
int keepSocket(void* user, curl_socket_t socket, curlsocktype) {
    *static_cast<curl_socket_t*>(user) = socket;
    return CURL_SOCKOPT_OK;
}

// Replaces curl's own closing, so it must close the socket itself. Forgetting the kept socket here
// stops perform() from shutting down a descriptor number that may since belong to something else.
// Closing another socket leaves the kept one alone.
int closeSocket(void* user, curl_socket_t socket) {
    auto* kept = static_cast<curl_socket_t*>(user);
    if (*kept == socket) {
        *kept = CURL_SOCKET_BAD;
    }
    return ::close(socket);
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
    // The order of these checks decides which reason is reported: sending switched off wins over
    // incomplete settings, and those win over a malformed host.
    if (!settings.isActive) {
        throw MailError::notAttempted(QStringLiteral("outgoing mail is switched off"));
    }
    if (settings.host.isEmpty() || settings.fromEmail.isEmpty()) {
        throw MailError::notAttempted(QStringLiteral("the SMTP settings are incomplete: a server and a sender address are needed"));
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
    transfer.server = QStringLiteral("%1:%2").arg(host).arg(settings.port);
    transfer.encrypted = settings.encryption != QLatin1String("none");
    // Credentials travel only inside TLS: without it the login is never offered.
    if (transfer.encrypted && !settings.username.isEmpty()) {
        // A missing secret is refused only when a login would be sent; a server without a username
        // needs no password.
        if (!password) {
            throw MailError::notAttempted(QStringLiteral("the mail password (SMTP_PASSWORD) is not set"));
        }
        transfer.username = settings.username.toUtf8();
        transfer.password = *password;
    }
    // compose() throws on an address that is not plain, so it has to run before the envelope below
    // wraps the addresses in angle brackets.
    transfer.content = MimeMessage::compose(settings.fromName, settings.fromEmail, settings.replyTo, message, now);
    transfer.from = '<' + settings.fromEmail.toUtf8() + '>';
    // Blind copies are delivered through this list alone, as they have no header. An address named
    // twice stays in twice.
    for (const QStringList& addresses : {QStringList{message.to}, message.cc, message.bcc}) {
        for (const QString& address : addresses) {
            transfer.recipients.append('<' + address.toUtf8() + '>');
        }
    }
    return transfer;
}

// The handle and callback state are local to each call, so transfers on several workers do not
// share them.
QString SmtpTransfer::perform() const {
    // Everything curl points at is declared before the handle, so it outlives the handle's clean-up
    // (which may still close the socket, write the error buffer or call back).
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> envelope(nullptr, &curl_slist_free_all);
    for (const QByteArray& recipient : recipients) {
        // The append returns the head of the list, often the same pointer. Releasing first keeps
        // reset() from freeing the list that was just extended.
        envelope.reset(curl_slist_append(envelope.release(), recipient.constData()));
    }
    Upload upload{content};
    char reply[CURL_ERROR_SIZE] = {};
    Deadline deadline{std::chrono::steady_clock::now() + timeLimit};
    curl_socket_t socket = CURL_SOCKET_BAD;
    // With NOCOPY curl reads the bundle in place, so trustedCas must stay unchanged until the
    // handle is gone.
    curl_blob cas{const_cast<char*>(trustedCas.constData()), size_t(trustedCas.size()), CURL_BLOB_NOCOPY};
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        return QStringLiteral("could not start a mail transfer");
    }
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, reply);
    curl_easy_setopt(handle, CURLOPT_URL, url.constData());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Transfers run on worker threads, where curl must not use signals for its timeouts.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // The connect limit cannot exceed the whole: limits of 10000 and 5000 ms give 5000.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, long(std::min(connectLimit, timeLimit).count()));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, long(timeLimit.count()));
    // This option takes whole seconds, so the limit is rounded up: 60000 ms gives 60 and 1500 ms
    // gives 2. Rounding down would turn 500 ms into 0.
    curl_easy_setopt(handle, CURLOPT_SERVER_RESPONSE_TIMEOUT, long((timeLimit.count() + 999) / 1000));
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &checkDeadline);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &deadline);
    // Progress calls are off by default; without this line checkDeadline would not run.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_SOCKOPTFUNCTION, &keepSocket);
    curl_easy_setopt(handle, CURLOPT_SOCKOPTDATA, &socket);
    curl_easy_setopt(handle, CURLOPT_CLOSESOCKETFUNCTION, &closeSocket);
    curl_easy_setopt(handle, CURLOPT_CLOSESOCKETDATA, &socket);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!trustedCas.isEmpty()) {
        curl_easy_setopt(handle, CURLOPT_CAINFO_BLOB, &cas);
    }
    if (startTls) {
        // Requires the upgrade: if STARTTLS is not available the transfer fails instead of going
        // on in clear text.
        curl_easy_setopt(handle, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    }
    if (!username.isEmpty()) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, username.constData());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, envelope.get());
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, &readUpload);
    curl_easy_setopt(handle, CURLOPT_READDATA, &upload);
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    const CURLcode result = curl_easy_perform(handle);
    if (result == CURLE_OK) {
        return {};
    }
    // This must precede the return, where the handle's clean-up would send QUIT. It only shuts the
    // connection down; closing the descriptor is left to closeSocket, or it would be closed twice.
    if (socket != CURL_SOCKET_BAD) {  // still open: curl keeps it until the handle goes
        ::shutdown(socket, SHUT_RDWR);
    }
    if (deadline.passed || result == CURLE_OPERATION_TIMEDOUT) {
        return QStringLiteral("the mail server timed out (no answer within %1 ms)").arg(timeLimit.count());
    }
    // The buffer holds the server's reply when it refused ("RCPT failed: 550"), else curl's own words.
    const QString detail = QString::fromUtf8(reply).trimmed();
    // The word boundaries match 530 as a number of its own, not inside 5301. On an encrypted
    // connection the server's reply is passed on as it is.
    static const QRegularExpression signInRequired(QStringLiteral("\\b530\\b"));
    if (!encrypted && detail.contains(signInRequired)) {
        return QString::fromLatin1(kSignInRequired);
    }
    return detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(result)) : detail;
}

}  // namespace zelmo::gateway
