/*
 * Checks how the configured host names become the addresses the client uses. One signalling host
 * string is split into host, port and a choice of TLS, from which the socket URL and then the call
 * report URL are built in turn. Separately, the STUN and TURN hosts become a list of ICE servers.
 * The tests run the real chain from one class to the next, so a change in any step shows up here.
 */
#include "ringlane/model/tx_server_configuration.h"
#include "ringlane/telephony_deployment.h"
#include "ringlane/utils/stats/call_report_uploader.h"

#include <gtest/gtest.h>

namespace zelmo::ringlane {
namespace {

TEST(TelephonyDeployment, SignallingHostGivesAddressPortAndScheme) {
    struct Case {
        const char* host;
        const char* socketUrl;  // empty: no usable host
        const char* callReports;
    };
    // Without a port, 443 is used. The https report URL leaves that port out as the scheme's
    // default, whereas http keeps it, as "LocalHost" shows. That case also keeps its capitals in
    // the socket URL, while the report URL has the host in lower case. Loopback covers all tested
    // 127.x addresses, localhost in either case and ::1, which gains brackets when given bare.
    const std::vector<Case> cases{
        {"rtc.example.net", "wss://rtc.example.net:443", "https://rtc.example.net/call_report"},
        {"rtc.example.net:8443", "wss://rtc.example.net:8443", "https://rtc.example.net:8443/call_report"},
        {"127.0.0.1:40123", "ws://127.0.0.1:40123", "http://127.0.0.1:40123/call_report"},
        {"127.8.9.10:5000", "ws://127.8.9.10:5000", "http://127.8.9.10:5000/call_report"},
        {"localhost:7000", "ws://localhost:7000", "http://localhost:7000/call_report"},
        {"LocalHost", "ws://LocalHost:443", "http://localhost:443/call_report"},
        {"[::1]:9000", "ws://[::1]:9000", "http://[::1]:9000/call_report"},
        {"::1", "ws://[::1]:443", "http://[::1]:443/call_report"},
        // Near misses of loopback stay on TLS.
        {"128.0.0.1:5000", "wss://128.0.0.1:5000", "https://128.0.0.1:5000/call_report"},
        {"localhost.example.net", "wss://localhost.example.net:443", "https://localhost.example.net/call_report"},
        {"[::2]:9000", "wss://[::2]:9000", "https://[::2]:9000/call_report"},
        // A port that is not one leaves nothing to connect to.
        {"127.0.0.1:0", "", ""},
        {"127.0.0.1:65536", "", ""},
        {"rtc.example.net:https", "", ""},
        {"[::1", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        const TelephonyDeployment deployment({QString::fromLatin1(c.host), {}, {}, {}, {}, {}});
        // An unusable port or an unclosed bracket shows up as an empty host, so there are no URLs
        // left to compare.
        if (*c.socketUrl == '\0') {
            EXPECT_TRUE(deployment.host().isEmpty());
            continue;
        }
        const TxServerConfiguration configuration{deployment.host(), deployment.port(), {},
                                                  WebRTCEnvironment::production, deployment.secure()};
        EXPECT_EQ(configuration.socketUrl(), QString::fromLatin1(c.socketUrl));
        // Derived from the socket URL, not from the deployment: wss becomes https, ws becomes
        // http, and the path is /call_report.
        const std::optional<QUrl> reports = CallReportUploader::endpointFor(configuration.socketUrl());
        ASSERT_TRUE(reports.has_value());
        EXPECT_EQ(reports->toString(), QString::fromLatin1(c.callReports));
    }
}

TEST(TelephonyDeployment, EmptyStunAndTurnHostsGiveNoIceEntries) {
    // Flattens the servers into one list in their original order, so that order is part of each
    // comparison.
    const auto urlsOf = [](const QList<TxIceServer>& servers) {
        QStringList urls;
        for (const TxIceServer& server : servers) {
            urls += server.urls;
        }
        return urls;
    };
    EXPECT_TRUE(TelephonyDeployment({QStringLiteral("127.0.0.1:1"), {}, {}, {}, {}, {}}).iceServers().isEmpty());
    EXPECT_EQ(urlsOf(TelephonyDeployment({{}, QStringLiteral("stun.example.net"), {}, {}, {}, {}}).iceServers()),
              QStringList{QStringLiteral("stun:stun.example.net:3478")});

    // The fields are signalling host, STUN host, public STUN host, TURN host, user name and
    // password; the signalling host is left empty because the ICE list does not need it.
    const QList<TxIceServer> all = TelephonyDeployment({{}, QStringLiteral("stun.example.net"),
                                                        QStringLiteral("public.example.org"),
                                                        QStringLiteral("turn.example.net"), QStringLiteral("user"),
                                                        QStringLiteral("pw")})
                                       .iceServers();
    // The STUN servers come first, with port 3478 for the own one and 19302 for the public one.
    // The single TURN host gives three URLs: UDP and TCP on 3478, and TLS on 443.
    EXPECT_EQ(urlsOf(all), (QStringList{QStringLiteral("stun:stun.example.net:3478"),
                                        QStringLiteral("stun:public.example.org:19302"),
                                        QStringLiteral("turn:turn.example.net:3478?transport=udp"),
                                        QStringLiteral("turn:turn.example.net:3478?transport=tcp"),
                                        QStringLiteral("turns:turn.example.net:443?transport=tcp")}));
    // The indexes rely on one URL per entry: 0 is a STUN server without credentials, while 2 and 4
    // are the first and last TURN entries.
    EXPECT_FALSE(all[0].username.has_value());
    EXPECT_EQ(all[2].username, QStringLiteral("user"));
    EXPECT_EQ(all[4].credential, QStringLiteral("pw"));
}

}  // namespace
}  // namespace zelmo::ringlane
