/*
 * Rewrites ICE server URLs into the URI form webrtcbin takes and hands them over. apply walks the
 * server entries and tries each URL as STUN first, then as TURN, passing by what neither accepts.
 * Both converters rely on parse to split a URL and fill in the port; its nullopt for malformed
 * input becomes an empty string.
 */
#include "plugins/ice_server_uris.h"

#include <QCborMap>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace zelmo::plugins {
namespace {

struct ServerUrl {
    QString scheme;      // "stun", "turn" or "turns"
    QString hostAndPort; // "host:port", an IPv6 host in brackets
    QString query;       // "?transport=tcp" or empty
};

// "scheme:host[:port][?query]" (the form ICE server URLs take; no "//").
std::optional<ServerUrl> parse(const QString& url, int defaultPort) {
    const qsizetype colon = url.indexOf(QLatin1Char(':'));
    // Position 0 would be an empty scheme, which is refused like a missing colon.
    if (colon <= 0) {
        return std::nullopt;
    }
    ServerUrl out;
    out.scheme = url.left(colon).toLower();
    QString rest = url.mid(colon + 1);
    if (rest.startsWith(QLatin1String("//"))) {
        rest = rest.mid(2);
    }
    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    if (question >= 0) {
        out.query = rest.mid(question);
        rest = rest.left(question);
    }
    QString host = rest;
    QString port;
    // An IPv6 host has colons of its own, so the port is sought only behind the closing bracket:
    // "[host]:3479" gives "[host]" and "3479".
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0) {
            return std::nullopt;
        }
        host = rest.left(close + 1);
        port = rest.mid(close + 1);
        if (!port.isEmpty() && !port.startsWith(QLatin1Char(':'))) {
            return std::nullopt;
        }
        port = port.mid(1);
    } else if (const qsizetype portColon = rest.lastIndexOf(QLatin1Char(':')); portColon >= 0) {
        host = rest.left(portColon);
        port = rest.mid(portColon + 1);
    }
    bool numeric = true;
    // No port, or a bare trailing colon, means the default and leaves numeric true; text that is
    // no number sets it to false and fails the check below.
    const int portNumber = port.isEmpty() ? defaultPort : port.toInt(&numeric);
    static const QString forbidden = QStringLiteral("@/ \t");
    // An '@' or '/' inside the host would shift the boundaries of the URI built from it.
    if (host.isEmpty() || !numeric || portNumber <= 0 || portNumber > 65535 ||
        std::any_of(host.begin(), host.end(), [](QChar c) { return forbidden.contains(c); })) {
        return std::nullopt;
    }
    out.hostAndPort = host + QLatin1Char(':') + QString::number(portNumber);
    return out;
}

// Accepts one string or an array. toArray is empty for a string, so nothing is added twice, and an
// array entry that is no string becomes an empty one, which parse refuses.
QStringList urlsOf(const QCborValue& urls) {
    QStringList out;
    if (urls.isString()) {
        out << urls.toString();
    }
    for (const QCborValue& url : urls.toArray()) {
        out << url.toString();
    }
    return out;
}

}  // namespace

QString IceServerUris::stunUri(const QString& url) {
    const auto parsed = parse(url, 3478);
    // A query on a STUN URL is dropped, since only hostAndPort goes into the result.
    if (!parsed || parsed->scheme != QLatin1String("stun")) {
        return {};
    }
    return QStringLiteral("stun://") + parsed->hostAndPort;
}

QString IceServerUris::turnUri(const QString& url, const QString& username, const QString& credential) {
    // The default port depends on the scheme and is needed before parsing: "turns:host" gets 5349,
    // "turn:host" gets 3478.
    const bool secure = url.startsWith(QLatin1String("turns:"), Qt::CaseInsensitive);
    const auto parsed = parse(url, secure ? 5349 : 3478);
    if (!parsed || (parsed->scheme != QLatin1String("turn") && parsed->scheme != QLatin1String("turns"))) {
        return {};
    }
    // Percent-encoding keeps a ':' or '@' in the username or credential from being read as a
    // separator; the username "a:b" becomes "a%3Ab".
    return parsed->scheme + QStringLiteral("://") + QString::fromLatin1(QUrl::toPercentEncoding(username)) + QLatin1Char(':') +
           QString::fromLatin1(QUrl::toPercentEncoding(credential)) + QLatin1Char('@') + parsed->hostAndPort + parsed->query;
}

void IceServerUris::apply(GstElement* webrtcbin, const QCborArray& iceServers) {
    bool haveStun = false;
    for (const QCborValue& server : iceServers) {
        const QCborMap entry = server.toMap();
        const QString username = entry.value(QStringLiteral("username")).toString();
        const QString credential = entry.value(QStringLiteral("credential")).toString();
        for (const QString& url : urlsOf(entry.value(QStringLiteral("urls")))) {
            if (const QString stun = stunUri(url); !stun.isEmpty()) {
                // webrtcbin takes a single STUN server.
                if (!haveStun) {
                    g_object_set(webrtcbin, "stun-server", stun.toUtf8().constData(), nullptr);
                    haveStun = true;
                }
            } else if (const QString turn = turnUri(url, username, credential); !turn.isEmpty()) {
                gboolean added = FALSE;
                // The signal returns a gboolean, so the emission needs a place to write it.
                g_signal_emit_by_name(webrtcbin, "add-turn-server", turn.toUtf8().constData(), &added);
            }
        }
    }
}

}  // namespace zelmo::plugins
