// Serving HTTP on several threads: listeners sharing one port, services that are not thread-safe
// answered on their own thread, and WebSocket upgrades handed to that thread.
#include "auth/key_store.h"
#include "http/http_workers.h"
#include "http/service_relay.h"
#include "http/shared_port_listeners.h"
#include "http/socket_handover.h"

#include <base/clock.h>
#include <testing/event_loop.h>

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QWebSocket>

#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

using namespace zelmo;
using namespace zelmo::gateway;
using zelmo::testing::pumpUntil;

namespace {

// Counts its requests without a lock and notes the thread each ran on; "/fail" throws.
class CountingService final : public HttpService {
public:
    HttpReply handle(const HttpRequest& request) override {
        threads.insert(QThread::currentThread());
        if (request.path == QLatin1String("/fail")) {
            throw std::runtime_error("broken");
        }
        return HttpReply::json(200, Json{{"n", ++count}});
    }
    int count = 0;
    std::set<QThread*> threads;
};

class AnsweringLater final : public AsyncHttpService {
public:
    QCoro::Task<HttpReply> handle(HttpRequest) override {
        thread = QThread::currentThread();
        co_return HttpReply::json(200, Json{{"later", true}});
    }
    QThread* thread = nullptr;
};

class HttpThreadsTest : public ::testing::Test {
protected:
    static constexpr qint64 kMessageLimit = 64 * 1024;

    void start(int threads) {
        ASSERT_TRUE(listeners.open(0, threads, 64).isEmpty());
        url = QStringLiteral("http://127.0.0.1:%1").arg(listeners.port());
        workers = std::make_unique<HttpWorkers>(authenticator, HttpLimits{}, connections, openConnections, unfinishedBodies, Clock::system(),
                                                listeners.take(), true,
                                                [this](GatewayServer& server) {
            server.addService(QStringLiteral("/counting"), &countingRelay);
            server.addService(QStringLiteral("/later"), &laterRelay);
            server.setWebSocketAcceptor(QStringLiteral("/socket"), kMessageLimit, acceptOnThreadOf(&home, [this](std::unique_ptr<QWebSocket> socket) {
                acceptedOn = QThread::currentThread();
                QWebSocket* raw = socket.get();
                QObject::connect(raw, &QWebSocket::textMessageReceived, raw, [raw](const QString& text) {
                    raw->sendTextMessage(QStringLiteral("echo ") + text);
                });
                // Dropped once its connection has gone, as the realtime service drops a session.
                QObject::connect(
                    raw, &QWebSocket::disconnected, &home,
                    [this, raw] { std::erase_if(accepted, [raw](const auto& kept) { return kept.get() == raw; }); },
                    Qt::QueuedConnection);
                accepted.push_back(std::move(socket));
            }));
        });
    }

    // Sends `count` requests at once, each on a connection of its own; returns the statuses.
    std::vector<int> get(const QString& path, int count) {
        std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
        std::vector<QNetworkReply*> replies;
        for (int i = 0; i < count; ++i) {
            QNetworkRequest request(QUrl(url + path));
            request.setRawHeader("apikey", keys.anonKey());
            replies.push_back(managers.emplace_back(std::make_unique<QNetworkAccessManager>())->get(request));
        }
        pumpUntil([&] { return std::all_of(replies.begin(), replies.end(), [](auto* r) { return r->isFinished(); }); });
        std::vector<int> statuses;
        for (auto* reply : replies) {
            statuses.push_back(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
        }
        return statuses;
    }

    QTemporaryDir state;
    KeyStore keys{state.path()};
    RequestAuthenticator authenticator{keys, Clock::system(), 30};
    CountingService counting;
    ServiceRelay countingRelay{counting};
    AnsweringLater later;
    ServiceRelay laterRelay{later};
    QObject home;
    QThread* acceptedOn = nullptr;
    // Count connections until the last accepted socket has gone.
    KeyedQuota connections{HttpLimits{}.maxConnectionsPerAddress};
    OpenConnections openConnections{HttpLimits{}.maxConnections, Clock::system()};
    BodyBudget unfinishedBodies{HttpLimits{}.maxUnfinishedBodyBytes};
    std::vector<std::unique_ptr<QWebSocket>> accepted;
    SharedPortListeners listeners;
    QString url;
    std::unique_ptr<HttpWorkers> workers;  // last: stops before what it serves goes
};

TEST(SharedPortListenersTest, OpensOnePortForEveryThreadAndRefusesAPortAlreadyTaken) {
    SharedPortListeners listeners;
    ASSERT_TRUE(listeners.open(0, 3, 16).isEmpty());
    EXPECT_NE(listeners.port(), 0);

    // Another gateway started on the same port must fail as a single listener would, not share it.
    SharedPortListeners second;
    EXPECT_FALSE(second.open(listeners.port(), 2, 16).isEmpty());
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost, 0));
    SharedPortListeners third;
    EXPECT_FALSE(third.open(plain.serverPort(), 1, 16).isEmpty());

    const std::vector<int> descriptors = listeners.take();
    EXPECT_EQ(descriptors.size(), 3U);
    for (int fd : descriptors) {
        QTcpServer server;
        EXPECT_TRUE(server.setSocketDescriptor(fd));
        EXPECT_EQ(server.serverPort(), listeners.port());
    }
}

TEST_F(HttpThreadsTest, RequestsServedOnManyThreadsAreAnsweredByTheServiceOnItsOwnThreadOneAtATime) {
    start(4);
    // As many at once as one caller may have waiting (QueueBounds::maxWaitingPerCaller) and one answered.
    constexpr int kRequests = 33;
    const std::vector<int> statuses = get(QStringLiteral("/counting/x"), kRequests);
    EXPECT_EQ(statuses, std::vector<int>(kRequests, 200));
    EXPECT_EQ(counting.count, kRequests);
    EXPECT_EQ(counting.threads, std::set<QThread*>{QThread::currentThread()});

    EXPECT_EQ(get(QStringLiteral("/later"), 3), std::vector<int>(3, 200));
    EXPECT_EQ(later.thread, QThread::currentThread());
}

TEST_F(HttpThreadsTest, AFailureOnTheServiceThreadFailsThatRequestAloneAndServingGoesOn) {
    start(2);
    EXPECT_EQ(get(QStringLiteral("/counting/fail"), 4), std::vector<int>(4, 500));
    EXPECT_EQ(get(QStringLiteral("/counting/x"), 4), std::vector<int>(4, 200));
    EXPECT_EQ(get(QStringLiteral("/nowhere"), 1), std::vector<int>{404});
}

TEST_F(HttpThreadsTest, AnUpgradedSocketIsAcceptedOnTheServiceThreadWithoutLosingWhatTheClientSentAtOnce) {
    start(3);
    // Several sockets, so that some are upgraded on threads other than the service's.
    constexpr int kSockets = 8;
    std::vector<std::unique_ptr<QWebSocket>> clients;
    std::vector<QStringList> received(kSockets);
    for (int i = 0; i < kSockets; ++i) {
        auto& client = *clients.emplace_back(std::make_unique<QWebSocket>());
        QObject::connect(&client, &QWebSocket::connected, &client, [&client, i] {
            client.sendTextMessage(QStringLiteral("first %1").arg(i));
            client.sendTextMessage(QStringLiteral("second %1").arg(i));
        });
        QObject::connect(&client, &QWebSocket::textMessageReceived, &client,
                         [&received, i](const QString& text) { received[size_t(i)] << text; });
        client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/socket?apikey=%2")
                             .arg(listeners.port())
                             .arg(QString::fromLatin1(keys.anonKey()))));
    }
    ASSERT_TRUE(pumpUntil([&] {
        return std::all_of(received.begin(), received.end(), [](const QStringList& r) { return r.size() == 2; });
    }));
    for (int i = 0; i < kSockets; ++i) {
        EXPECT_EQ(received[size_t(i)],
                  (QStringList{QStringLiteral("echo first %1").arg(i), QStringLiteral("echo second %1").arg(i)}));
    }
    EXPECT_EQ(acceptedOn, QThread::currentThread());
    for (const auto& socket : accepted) {
        EXPECT_EQ(socket->thread(), QThread::currentThread());
    }
}

// An upgraded connection is counted out once its socket has gone, as any other: an address whose users
// open and close realtime sockets all day is never refused for connections it no longer holds.
TEST_F(HttpThreadsTest, AnUpgradedConnectionIsCountedOutOnceItsSocketHasGone) {
    start(2);
    const QString address = QStringLiteral("127.0.0.1");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QWebSocket client;
        bool answered = false;
        QObject::connect(&client, &QWebSocket::connected, &client, [&] { client.sendTextMessage(QStringLiteral("hello")); });
        QObject::connect(&client, &QWebSocket::textMessageReceived, &client, [&] { answered = true; });
        client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/socket?apikey=%2").arg(listeners.port()).arg(QString::fromLatin1(keys.anonKey()))));
        ASSERT_TRUE(pumpUntil([&] { return answered; }));
        EXPECT_EQ(connections.held(address), 1);
        client.close();
        EXPECT_TRUE(pumpUntil([&] { return accepted.empty() && connections.held(address) == 0; }))
            << accepted.size() << " sockets kept, " << connections.held(address) << " connections counted";
    }
}

// The limit given with the path holds from the upgrade on, before and whatever the acceptor does (this
// one sets none): a message past it closes the socket with "too much data", one within it is answered.
TEST_F(HttpThreadsTest, AMessagePastThePathsLimitClosesTheSocketWhateverTheAcceptorDoes) {
    start(2);
    for (const qint64 size : {kMessageLimit, kMessageLimit + 1}) {
        SCOPED_TRACE(size);
        QWebSocket client;
        QStringList received;
        bool closed = false;
        QObject::connect(&client, &QWebSocket::connected, &client, [&] { client.sendTextMessage(QString(qsizetype(size), QLatin1Char('a'))); });
        QObject::connect(&client, &QWebSocket::textMessageReceived, &client, [&](const QString& text) { received << text; });
        QObject::connect(&client, &QWebSocket::disconnected, &client, [&] { closed = true; });
        client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/socket?apikey=%2").arg(listeners.port()).arg(QString::fromLatin1(keys.anonKey()))));
        ASSERT_TRUE(pumpUntil([&] { return closed || !received.isEmpty(); }));
        if (size <= kMessageLimit) {
            EXPECT_FALSE(closed);
            EXPECT_EQ(received.value(0).size(), size + 5);
        } else {
            EXPECT_TRUE(received.isEmpty());
            EXPECT_EQ(client.closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
        }
    }
}

}  // namespace
