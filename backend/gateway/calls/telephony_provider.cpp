/*
 * Turns softphone operations into HTTP requests to the provider and its answers into values or 502
 * failures. Call actions share callAction, which separates done, already ended and refused; hangup
 * alone replaces the failures with a message of its own. Minting reads the expiry out of the token
 * itself, and fetching a recording takes two requests, the second to a link found in the first
 * one's answer.
 */
#include "calls/telephony_provider.h"

#include "auth/jwt.h"

#include "functions/function_failure.h"
#include "outbound/outbound_error.h"

#include <QHash>
#include <QUrl>

#include <cstdio>

namespace zelmo::gateway {
namespace {

FunctionFailure providerRefused() {
    return FunctionFailure(502, "provider_error", QStringLiteral("The telephony provider refused the request. Try again shortly."));
}

// The provider's answers for a call that is gone: it no longer knows the leg (404), or refuses the
// action because the call has ended (422).
bool callHasEnded(const ProviderReply& reply) {
    return reply.status == 404 || reply.status == 422;
}

FunctionFailure recordingFailed() {
    return FunctionFailure(502, "provider_error", QStringLiteral("The recording could not be fetched from Telnyx. Try again."));
}

// Makes an id fit for one path segment. Colons stay as they are, while a slash is encoded so that
// it cannot split the path: "v3:a/b" becomes "v3:a%2Fb".
QString encodedId(const QString& id) {
    return QString::fromLatin1(QUrl::toPercentEncoding(id, ":"));
}

}  // namespace

// Splits the token at its dots and reads "exp" from the middle part. Failures return 0 instead of
// throwing, which mintToken takes as a refusal.
qint64 TelephonyProvider::expiryOf(const QByteArray& token) {
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3) {
        return 0;
    }
    const auto decoded = QByteArray::fromBase64Encoding(parts[1], QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    if (!decoded) {
        return 0;
    }
    // With exceptions turned off, text that is not JSON gives a discarded value, which the object
    // check below turns into 0.
    const Json payload = Json::parse(decoded.decoded.begin(), decoded.decoded.end(), nullptr, false);
    if (!payload.is_object()) {
        return 0;
    }
    // Any number the provider writes, whole or not and of any size, within what a time can be.
    const auto exp = Jwt::secondsClaim(payload, "exp");
    // The range is tested before the cast, as a floating value too large for qint64 has no defined
    // conversion. A fraction is cut: 1700000000.9 gives 1700000000.
    return exp && *exp > 0 && *exp < 4.0e12 ? qint64(*exp) : 0;
}

QCoro::Task<TelephonyProvider::Token> TelephonyProvider::mintToken(QString credentialId) {
    const QString path = QStringLiteral("/v2/telephony_credentials/%1/token")
                             .arg(QString::fromLatin1(QUrl::toPercentEncoding(credentialId)));
    QCoro::Task<ProviderReply> sending = m_client.post(path, Json::object());
    const ProviderReply reply = co_await std::move(sending);
    if (reply.status == 404) {
        throw FunctionFailure::badInput("credential_not_found",
                                        QStringLiteral("Your softphone credential is no longer valid. A super admin needs to "
                                                       "provision a new one before you can place calls."));
    }
    // The reply's body is the token itself, not JSON; whitespace around it would otherwise become
    // part of the login.
    const QByteArray token = reply.body.trimmed();
    const qint64 expiresAt = expiryOf(token);
    // A success status is not enough: a body without a readable expiry is refused too, so a
    // returned Token has a positive expiresAt.
    if (!reply.ok() || expiresAt <= 0) {
        throw providerRefused();
    }
    co_return Token{QString::fromLatin1(token), expiresAt};
}

QCoro::Task<bool> TelephonyProvider::hangup(QString callControlId) {
    const FunctionFailure notEnded(502, "provider_error", QStringLiteral("Telnyx could not end the call. Try again."));
    try {
        QCoro::Task<bool> ending = callAction(std::move(callControlId), QStringLiteral("hangup"), Json::object());
        // Awaited inside the try, because callAction's failures surface at the co_await; handing
        // the task on instead would carry them past both handlers.
        co_return co_await std::move(ending);
    } catch (const FunctionFailure&) {
        throw notEnded;
    } catch (const OutboundError& failure) {
        std::fprintf(stderr, "zelmo-gateway: hangup: %s\n", qPrintable(failure.message()));
        throw notEnded;
    }
}

// Hands on callAction's task as it is, so a refusal or an OutboundError reaches the awaiting
// caller unchanged, unlike in hangup.
QCoro::Task<bool> TelephonyProvider::sendToVoicemail(QString callControlId) {
    return callAction(std::move(callControlId), QStringLiteral("transfer"), Json{{"to", "voicemail"}});
}

QCoro::Task<bool> TelephonyProvider::startRecording(QString callControlId) {
    return callAction(std::move(callControlId), QStringLiteral("record_start"), Json{{"format", "mp3"}, {"channels", "single"}});
}

// Posts one action for a leg. The arguments are taken by value so that the coroutine owns them
// while it is suspended, after the caller's temporaries are gone.
QCoro::Task<bool> TelephonyProvider::callAction(QString callControlId, QString action, Json body) {
    // Both places are filled by one arg call. Chained calls would read the "%2" of an encoded
    // slash ("%2F") in the id as the second place.
    const QString path = QStringLiteral("/v2/calls/%1/actions/%2").arg(encodedId(callControlId), action);
    QCoro::Task<ProviderReply> sending = m_client.post(path, body);
    const ProviderReply reply = co_await std::move(sending);
    if (reply.ok()) {
        co_return true;
    }
    if (callHasEnded(reply)) {
        co_return false;
    }
    throw providerRefused();
}

QCoro::Task<TelephonyProvider::RecordingAudio> TelephonyProvider::recordingAudio(QString recordingId) {
    QCoro::Task<ProviderReply> asking = m_client.get(QStringLiteral("/v2/recordings/%1").arg(encodedId(recordingId)));
    const ProviderReply found = co_await std::move(asking);
    if (found.status == 404) {
        throw FunctionFailure(404, "recording_unavailable", QStringLiteral("Telnyx no longer has this recording."));
    }
    const Json body = found.json();
    // Each level is checked to be an object before value() is called, which throws on other types.
    // A break at some level leaves null, so no link is found and the fetch fails with a 502.
    const Json urls = found.ok() && body.is_object() && body.value("data", Json()).is_object()
                          ? body["data"].value("download_urls", Json())
                          : Json();
    QUrl link;
    // The first format with a text link wins: with both present the mp3 is taken, and an mp3 entry
    // that is null falls through to the wav.
    for (const char* format : {"mp3", "wav"}) {
        if (urls.is_object() && urls.value(format, Json()).is_string()) {
            link = QUrl(QString::fromStdString(urls[format].get<std::string>()), QUrl::StrictMode);
            break;
        }
    }
    if (link.isEmpty()) {
        throw recordingFailed();
    }
    QCoro::Task<ProviderReply> fetching = m_client.download(link, kMaxRecordingBytes);
    const ProviderReply file = co_await std::move(fetching);
    // Servers name the same format differently; these are the types accepted, each with the format
    // it stands for.
    static const QHash<QByteArray, QString> formats{{"audio/mpeg", QStringLiteral("mp3")},
                                                     {"audio/mp3", QStringLiteral("mp3")},
                                                     {"audio/wav", QStringLiteral("wav")},
                                                     {"audio/x-wav", QStringLiteral("wav")},
                                                     {"audio/wave", QStringLiteral("wav")}};
    // An error status, a page of another type or an empty file must not be stored as a recording.
    if (!file.ok() || !formats.contains(file.contentType) || file.body.isEmpty()) {
        throw recordingFailed();
    }
    const QString format = formats.value(file.contentType);
    // The type is rebuilt from the format, so "audio/x-wav" comes back as "audio/wav" and callers
    // meet just two types.
    co_return RecordingAudio{file.body, format == QLatin1String("mp3") ? QByteArray("audio/mpeg") : QByteArray("audio/wav"), format};
}

}  // namespace zelmo::gateway
