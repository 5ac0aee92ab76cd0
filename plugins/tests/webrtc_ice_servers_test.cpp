#include "plugins/ice_server_uris.h"

#include <gtest/gtest.h>

using zelmo::plugins::IceServerUris;

namespace {

TEST(IceServerUrisTest, StunUrlsBecomeWebrtcbinUris) {
    const struct {
        const char* url;
        const char* uri;
    } cases[] = {
        {"stun:stun.zelmo.example:19302", "stun://stun.zelmo.example:19302"},
        {"stun:stun.zelmo.example", "stun://stun.zelmo.example:3478"},
        {"STUN:[2001:db8::1]:3478", "stun://[2001:db8::1]:3478"},
        {"turn:relay.zelmo.example", ""},
        {"stun:", ""},
        {"stun:host:notaport", ""},
        {"stun:user@host:3478", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IceServerUris::stunUri(QString::fromUtf8(c.url)), QString::fromUtf8(c.uri)) << c.url;
    }
}

TEST(IceServerUrisTest, TurnCredentialsAreEncodedSoTheyCannotMoveTheHost) {
    const struct {
        const char* url;
        const char* username;
        const char* credential;
        const char* uri;
    } cases[] = {
        {"turn:relay.zelmo.example:3478?transport=udp", "agent", "secret", "turn://agent:secret@relay.zelmo.example:3478?transport=udp"},
        {"turns:relay.zelmo.example?transport=tcp", "agent", "secret", "turns://agent:secret@relay.zelmo.example:5349?transport=tcp"},
        {"turn:relay.zelmo.example", "1700000000:agent", "p@ss:w/rd", "turn://1700000000%3Aagent:p%40ss%3Aw%2Frd@relay.zelmo.example:3478"},
        {"turn:[2001:db8::2]:3478", "a", "b", "turn://a:b@[2001:db8::2]:3478"},
        {"stun:relay.zelmo.example", "a", "b", ""},
        {"turn:evil.example@relay.zelmo.example", "a", "b", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IceServerUris::turnUri(QString::fromUtf8(c.url), QString::fromUtf8(c.username), QString::fromUtf8(c.credential)),
                  QString::fromUtf8(c.uri))
            << c.url;
    }
}

}  // namespace
