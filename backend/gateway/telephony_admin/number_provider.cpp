/*
 * Turns an exchange with the telephony provider into an accepted reply or a FunctionFailure with
 * text fit to show. send() checks the key, sends, and hands any reply it does not accept to
 * failureOf(), which picks the status and code and asks detailOf() for the provider's own words.
 * Callers branch on those statuses and codes, as the number purchase does, so changing one changes
 * what they do.
 */
#include "telephony_admin/number_provider.h"

#include "functions/function_failure.h"
#include "outbound/outbound_error.h"

#include <QUrl>

#include <cstdio>

namespace zelmo::gateway {
namespace {

constexpr qsizetype kLongestDetail = 200;

// Control and format characters, such as line breaks and direction marks, become spaces, and
// simplified() then merges the runs: "a\n\tb" gives "a b". A text of 201 characters keeps 199 and
// an ellipsis.
QString printable(const QString& text) {
    QString kept;
    for (const QChar c : text) {
        kept += c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ? QChar(u' ') : c;
    }
    kept = kept.simplified();
    return kept.size() > kLongestDetail ? kept.left(kLongestDetail - 1) + QChar(0x2026) : kept;
}

}  // namespace

QString NumberProvider::encoded(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

FunctionFailure NumberProvider::notResponding() {
    return FunctionFailure(502, "provider_unreachable", QStringLiteral("The telephony provider is not responding. Try again shortly."));
}

FunctionFailure NumberProvider::keyMissing() {
    return FunctionFailure(503, "api_key_missing", QStringLiteral("TELNYX_API_KEY is not set on the server."));
}

QString NumberProvider::detailOf(const ProviderReply& reply) {
    const Json body = reply.json();
    const Json errors = body.is_object() ? body.value("errors", Json()) : Json();
    if (errors.is_array() && !errors.empty() && errors[0].is_object()) {
        // The title is used when the detail is missing, not text, or blank once cleaned.
        for (const char* key : {"detail", "title"}) {
            const Json text = errors[0].value(key, Json());
            if (text.is_string()) {
                if (QString shown = printable(QString::fromStdString(text.get<std::string>())); !shown.isEmpty()) {
                    return shown;
                }
            }
        }
    }
    return {};
}

FunctionFailure NumberProvider::failureOf(const ProviderReply& reply) {
    // Tested before the general 4xx case, which would swallow it. The reply is 502 because the
    // server's key was refused, not the user's login.
    if (reply.status == 401 || reply.status == 403) {
        return FunctionFailure(502, "api_key_refused", QStringLiteral("Telnyx refused the API key. Check TELNYX_API_KEY."));
    }
    if (reply.status >= 400 && reply.status < 500) {
        const QString detail = detailOf(reply);
        return FunctionFailure(422, "provider_refused",
                               detail.isEmpty() ? QStringLiteral("Telnyx refused the request (%1).").arg(reply.status) : detail);
    }
    return notResponding();
}

QCoro::Task<ProviderReply> NumberProvider::send(QByteArray method, QString pathAndQuery, Json body,
                                                QList<int> alsoAccepted) {
    if (!keySet()) {
        throw keyMissing();
    }
    // Dumping a null body would send the word "null".
    const QByteArray payload = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
    ProviderReply reply;
    try {
        QCoro::Task<ProviderReply> sending = m_client.send(method, pathAndQuery, payload);
        reply = co_await std::move(sending);
    } catch (const OutboundError& failure) {
        // The path holds nothing secret; the query may hold what a user typed, so it stays out.
        std::fprintf(stderr, "zelmo-gateway: %s %s: %s\n", method.constData(), qPrintable(pathAndQuery.section(QLatin1Char('?'), 0, 0)),
                     qPrintable(failure.message()));
        throw notResponding();
    }
    // Lets a caller treat a status such as 404 as an answer.
    if (reply.ok() || alsoAccepted.contains(reply.status)) {
        co_return reply;
    }
    throw failureOf(reply);
}

}  // namespace zelmo::gateway
