#pragma once

#include <QCborArray>
#include <QString>

#include <gst/gst.h>

namespace zelmo::plugins {

// Turns the ICE servers of a peer-connection configuration ({urls: text | [text], username?,
// credential?}) into the URIs webrtcbin takes: "stun:host[:port]" becomes "stun://host:port" and
// "turn:" / "turns:" URLs become "turn(s)://user:password@host:port[?transport=…]" with the
// credentials percent-encoded, so a ':' or '@' in a password cannot move the host. The URIs carry
// secrets: nothing here logs them.
class IceServerUris {
public:
    // Empty when the URL is not a usable STUN URL.
    static QString stunUri(const QString& url);
    // Empty when the URL is not a usable TURN URL.
    static QString turnUri(const QString& url, const QString& username, const QString& credential);

    // Sets the first STUN server and adds every TURN server; other schemes are skipped.
    static void apply(GstElement* webrtcbin, const QCborArray& iceServers);
};

}  // namespace zelmo::plugins
