// What one connection may send and how long it may stay: oversized request lines, headers and bodies
// are refused before they are read, and nothing a refused client still sends is read; silent, slow and
// idle connections are closed on the gateway's clock, bodies still arriving are bounded in time and
// in total, and one address, and the process, hold a bounded number of connections.
#include "in_process_gateway.h"

#include "http/guarded_tcp_server.h"

#include <base/manual_clock.h>
#include <testing/event_loop.h>

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

using namespace std::chrono_literals;
using zelmo::ManualClock;
using zelmo::gateway::HttpLimits;
using zelmo::gateway_testing::InProcessGateway;
using zelmo::testing::pumpUntil;

namespace {

HttpLimits smallLimits() {
    HttpLimits limits;
    limits.maxBodyBytes = 4096;
    limits.maxJsonBodyBytes = 2048;
    limits.maxRequestLineBytes = 1024;
    limits.maxHeaderBytes = 2048;
    limits.maxHeaderCount = 10;
    limits.headerTimeout = 2s;
    limits.idleTimeout = 5s;
    limits.maxConnectionsPerAddress = 3;
    limits.bodyGrace = 1s;
    limits.minBodyBytesPerSecond = 4000;
    limits.maxUnfinishedBodyBytes = 6000;
    return limits;
}

// A raw client connection keeping everything the gateway sent.
class Connection {
public:
    explicit Connection(const InProcessGateway& gateway, const QHostAddress& from = QHostAddress::LocalHost) {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        socket.bind(from);
        socket.connectToHost(QHostAddress::LocalHost, quint16(gateway.url().port()));
        // A connection the gateway refuses may be closed again before this side sees it open.
        QObject::connect(&socket, &QTcpSocket::connected, [this] { wasConnected = true; });
        pumpUntil([this] { return wasConnected; });
    }
    bool closed() const { return socket.state() == QAbstractSocket::UnconnectedState; }
    // The status of the first reply, or 0 before one came.
    int status() const { return received.startsWith("HTTP/1.1 ") ? received.mid(9, 3).toInt() : 0; }
    bool awaitClose() { return pumpUntil([this] { return closed(); }, 5000); }

    QTcpSocket socket;
    QByteArray received;
    bool wasConnected = false;
};

class ConnectionLimitsTest : public ::testing::Test {
protected:
    // Waits until the gateway has taken `count` connections from this machine.
    bool accepted(int count) {
        return pumpUntil([&] { return gateway.connections().held(QStringLiteral("127.0.0.1")) == count; }, 5000);
    }
    // Lets the gateway read what was sent, without the clock moving.
    static void settle() { pumpUntil([] { return false; }, 50); }
    // A refused connection is cut once its client has acknowledged the reply, on the gateway's next
    // look. The clock moves inside the event loop, as the gateway's own timers fire there.
    bool refusedOneCut() {
        QTimer::singleShot(0, [this] { clock.advance(100ms); });
        return accepted(0);
    }
    QByteArray plainRequest() const {
        return "GET /functions/v1/missing HTTP/1.1\r\nHost: test\r\napikey: " + gateway.anonKey() + "\r\n\r\n";
    }

    ManualClock clock;
    InProcessGateway gateway{clock, smallLimits()};
};

TEST_F(ConnectionLimitsTest, OversizedRequestsAreRefusedBeforeTheyAreReadAndTheConnectionClosed) {
    const QByteArray head = "GET /functions/v1/missing HTTP/1.1\r\nHost: test\r\n";
    QByteArray manyHeaders = head;
    for (int i = 0; i < 20; ++i) {
        manyHeaders += "X-Probe-" + QByteArray::number(i) + ": 1\r\n";
    }
    const struct {
        const char* what;
        QByteArray sent;
        int status;
    } cases[] = {
        {"long query string", "GET /functions/v1/missing?q=" + QByteArray(2000, 'a') + " HTTP/1.1\r\nHost: test\r\n\r\n", 414},
        // The line never ends: what arrives past the limit is never buffered.
        {"endless request line", "GET /" + QByteArray(200000, 'a'), 414},
        {"one huge header", head + "X-Padding: " + QByteArray(4000, 'p') + "\r\n\r\n", 431},
        {"endless header", head + "X-Padding: " + QByteArray(200000, 'p'), 431},
        {"many headers", manyHeaders + "\r\n", 431},
        // Refused from its declared length: the body itself is never sent.
        {"large declared body", "POST /storage/v1/object/uploads/a HTTP/1.1\r\nHost: test\r\nContent-Length: 100000\r\n\r\n", 413},
        {"JSON body past its own limit", "POST /functions/v1/missing HTTP/1.1\r\nHost: test\r\nContent-Length: 3000\r\n\r\n", 413},
        {"chunked body", "POST /functions/v1/missing HTTP/1.1\r\nHost: test\r\nTransfer-Encoding: chunked\r\n\r\n", 411},
        {"unreadable length", "POST /functions/v1/missing HTTP/1.1\r\nHost: test\r\nContent-Length: ten\r\n\r\n", 400},
    };
    for (const auto& probe : cases) {
        SCOPED_TRACE(probe.what);
        Connection connection(gateway);
        connection.socket.write(probe.sent);
        EXPECT_TRUE(connection.awaitClose());
        EXPECT_EQ(connection.status(), probe.status) << connection.received.left(200).constData();
        EXPECT_TRUE(refusedOneCut());
    }
    Connection after(gateway);
    after.socket.write(plainRequest());
    EXPECT_TRUE(pumpUntil([&] { return after.status() != 0; }));
    EXPECT_EQ(after.status(), 404);
    EXPECT_FALSE(after.closed());
}

// A body is counted, never read as a head: one longer than a request line may be, and than a whole
// head, sent with the next request in one go, leaves that request answered as usual.
TEST_F(ConnectionLimitsTest, ABodyFollowedByTheNextRequestIsNotTakenForAHead) {
    Connection connection(gateway);
    connection.socket.write("POST /storage/v1/object/uploads/a HTTP/1.1\r\nHost: test\r\napikey: " + gateway.anonKey() +
                            "\r\nContent-Length: 4000\r\n\r\n" + QByteArray(4000, 'b') + plainRequest());
    EXPECT_TRUE(pumpUntil([&] { return connection.received.count("HTTP/1.1 ") == 2; }));
    EXPECT_TRUE(connection.received.mid(connection.received.lastIndexOf("HTTP/1.1 ")).startsWith("HTTP/1.1 404"))
        << connection.received.constData();
    EXPECT_FALSE(connection.closed());
}

// An address refused again and again within a short time gets each further refusal only after a pause.
TEST_F(ConnectionLimitsTest, AnAddressRefusedAgainAndAgainIsAnsweredAfterAPause) {
    const QByteArray tooLong = "GET /functions/v1/missing?q=" + QByteArray(2000, 'a') + " HTTP/1.1\r\nHost: test\r\n\r\n";
    for (int i = 0; i < zelmo::gateway::RefusalPacing::kFree; ++i) {
        Connection connection(gateway);
        connection.socket.write(tooLong);
        ASSERT_TRUE(connection.awaitClose());
        ASSERT_EQ(connection.status(), 414);
        ASSERT_TRUE(refusedOneCut());
    }
    Connection paced(gateway);
    paced.socket.write(tooLong);
    settle();
    EXPECT_EQ(paced.status(), 0) << "answered without a pause";
    QTimer::singleShot(0, [this] { clock.advance(zelmo::gateway::RefusalPacing::kPause); });
    EXPECT_TRUE(pumpUntil([&] { return paced.status() != 0; }));
    EXPECT_EQ(paced.status(), 414);
}

// A service's "too many requests", and its refusals of what a client may ask again and again (a wrong
// password, a busy service's 503), count as refusals of the address: a client that keeps asking on one keep-alive connection
// gets each further answer only after a pause. Other answers, errors too, are never held.
TEST_F(ConnectionLimitsTest, AnAddressAServiceKeepsRefusingIsAnsweredAfterAPause) {
    using zelmo::gateway::HttpReply;
    struct Answering final : zelmo::gateway::HttpService {
        explicit Answering(HttpReply answer) : answer(std::move(answer)) {}
        HttpReply handle(const zelmo::gateway::HttpRequest&) override { return answer; }
        HttpReply answer;
    };
    HttpReply wrongPassword = HttpReply::json(400, zelmo::Json{{"code", "invalid_credentials"}});
    wrongPassword.refusal = true;
    const struct {
        const char* path;
        HttpReply answer;
        bool paced;
    } cases[] = {
        {"/invalid", HttpReply::json(400, zelmo::Json{{"code", "validation_failed"}}), false},
        {"/busy", HttpReply::json(429, zelmo::Json{{"message", "slow down"}}), true},
        {"/wrong", wrongPassword, true},
        {"/full", HttpReply::busy(), true},  // a queue past its bounds turns a flood away at once
    };
    std::vector<std::unique_ptr<Answering>> services;  // kept while the gateway serves
    for (const auto& service : cases) {
        SCOPED_TRACE(service.path);
        clock.advance(zelmo::gateway::RefusalPacing::kWindow);  // each case from an address refused of late by nobody
        services.push_back(std::make_unique<Answering>(service.answer));
        gateway.server().addService(QString::fromLatin1(service.path), services.back().get());
        const QByteArray ask = QByteArray("GET ") + service.path + " HTTP/1.1\r\nHost: test\r\napikey: " + gateway.anonKey() + "\r\n\r\n";
        const QByteArray answered = "HTTP/1.1 " + QByteArray::number(service.answer.status);
        // An address of its own: the last case's connection may still count against its address.
        Connection connection(gateway, QHostAddress(QStringLiteral("127.0.6.%1").arg(services.size())));
        for (int i = 1; i <= zelmo::gateway::RefusalPacing::kFree; ++i) {
            connection.socket.write(ask);
            ASSERT_TRUE(pumpUntil([&] { return connection.received.count(answered) == i; })) << i;
        }
        connection.socket.write(ask);
        if (!service.paced) {
            EXPECT_TRUE(pumpUntil([&] { return connection.received.count(answered) == zelmo::gateway::RefusalPacing::kFree + 1; }));
            continue;
        }
        settle();
        EXPECT_EQ(connection.received.count(answered), zelmo::gateway::RefusalPacing::kFree) << "answered without a pause";
        QTimer::singleShot(0, [this] { clock.advance(zelmo::gateway::RefusalPacing::kPause); });
        EXPECT_TRUE(pumpUntil([&] { return connection.received.count(answered) == zelmo::gateway::RefusalPacing::kFree + 1; }));
        EXPECT_FALSE(connection.closed());
    }
}

// A client that keeps sending after its refusal, through a plain socket that never reads: it can hand
// over only what the system buffers hold while the gateway reads nothing more, and it still gets the
// whole reply before the connection is cut.
TEST_F(ConnectionLimitsTest, NothingARefusedClientStillSendsIsRead) {
    constexpr qint64 kPushed = 64 * 1024 * 1024;
    const struct {
        const char* what;
        QByteArray head;
        int status;
    } cases[] = {
        {"body past its declared limit", "POST /functions/v1/missing HTTP/1.1\r\nHost: test\r\nContent-Length: 67108864\r\n\r\n", 413},
        {"endless request line", "GET /", 414},
        {"endless header", "GET /functions/v1/missing HTTP/1.1\r\nHost: test\r\nX-Padding: ", 431},
    };
    for (const auto& probe : cases) {
        SCOPED_TRACE(probe.what);
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(gateway.url().port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_TRUE(accepted(1));
        qint64 sent = ::send(fd, probe.head.constData(), size_t(probe.head.size()), MSG_NOSIGNAL);
        const QByteArray chunk(64 * 1024, 'x');
        // Sends until the gateway has stopped taking anything for a quarter of a second.
        for (int idle = 0; sent < kPushed && idle < 25;) {
            const ssize_t taken = ::send(fd, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (taken > 0) {
                sent += taken;
                idle = 0;
            } else {
                ASSERT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << errno;
                pumpUntil([] { return false; }, 10);
                ++idle;
            }
        }
        EXPECT_LT(sent, kPushed / 4) << "the gateway kept reading a refused connection";
        char reply[512] = {};
        ASSERT_GT(::recv(fd, reply, sizeof reply - 1, MSG_DONTWAIT), 0);
        EXPECT_EQ(QByteArray(reply).mid(9, 3).toInt(), probe.status) << reply;
        EXPECT_TRUE(refusedOneCut());
        ::close(fd);
    }
}

TEST_F(ConnectionLimitsTest, SilentSlowAndIdleConnectionsAreClosedOnTheClock) {
    Connection silent(gateway);
    Connection slow(gateway);
    Connection idle(gateway);
    ASSERT_TRUE(accepted(3));
    slow.socket.write("GET /functions/v1/missing HTTP/1.1\r\nHost: test\r\n");
    idle.socket.write(plainRequest());
    ASSERT_TRUE(pumpUntil([&] { return idle.status() == 404; }));
    settle();

    clock.advance(2s);  // the slow client's headers are late
    ASSERT_TRUE(slow.awaitClose());
    EXPECT_EQ(slow.status(), 408);
    EXPECT_FALSE(silent.closed());

    clock.advance(2s);
    idle.received.clear();
    idle.socket.write(plainRequest());  // keeps its connection in use
    ASSERT_TRUE(pumpUntil([&] { return idle.status() == 404; }));
    settle();
    clock.advance(1s);
    EXPECT_TRUE(silent.awaitClose()) << "a connection that never sent anything stays open";
    EXPECT_FALSE(idle.closed());
    clock.advance(4s);
    EXPECT_TRUE(idle.awaitClose()) << "an idle keep-alive connection stays open";
    EXPECT_EQ(silent.received, QByteArray());
}

TEST_F(ConnectionLimitsTest, OneAddressHoldsABoundedNumberOfConnections) {
    std::vector<std::unique_ptr<Connection>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<Connection>(gateway));
    }
    ASSERT_TRUE(accepted(3));
    Connection refused(gateway);
    EXPECT_TRUE(refused.awaitClose());
    EXPECT_EQ(refused.status(), 503);

    held.pop_back();  // a connection that closes gives its place back
    ASSERT_TRUE(accepted(2));
    Connection next(gateway);
    next.socket.write(plainRequest());
    EXPECT_TRUE(pumpUntil([&] { return next.status() != 0; }));
    EXPECT_EQ(next.status(), 404);
}

// A body still arriving holds its bytes for a bounded time, and all such bodies together a bounded
// amount: past it, 503 and the connection closes. A body that comes whole is never counted.
TEST_F(ConnectionLimitsTest, UnfinishedBodiesHaveADeadlineAndATotalCap) {
    const QByteArray upload = "POST /storage/v1/object/uploads/a HTTP/1.1\r\nHost: test\r\napikey: " + gateway.anonKey() +
                              "\r\nContent-Length: 4000\r\n\r\n";
    const auto held = [this] { return gateway.unfinishedBodies().held(); };
    Connection first(gateway);
    first.socket.write(upload + QByteArray(1000, 'b'));
    ASSERT_TRUE(pumpUntil([&] { return held() == 1000; }));
    Connection second(gateway);
    second.socket.write(upload + QByteArray(3000, 'b'));
    ASSERT_TRUE(pumpUntil([&] { return held() == 4000; }));
    Connection third(gateway);
    third.socket.write(upload + QByteArray(3000, 'b'));
    EXPECT_TRUE(third.awaitClose());
    EXPECT_EQ(third.status(), 503) << third.received.constData();
    EXPECT_EQ(held(), 4000);

    clock.advance(1s);  // half the time the first body is given (its grace and 4000 bytes at 4000 a second)
    first.socket.write(QByteArray(1000, 'b'));
    ASSERT_TRUE(pumpUntil([&] { return held() == 5000; }));
    EXPECT_FALSE(first.closed());
    clock.advance(1s);
    EXPECT_TRUE(first.awaitClose());
    EXPECT_TRUE(second.awaitClose());
    EXPECT_EQ(first.status(), 408);
    EXPECT_EQ(held(), 0);

    const QByteArray whole = "POST /functions/v1/missing HTTP/1.1\r\nHost: test\r\napikey: " + gateway.anonKey() +
                             "\r\nContent-Length: 1500\r\n\r\n" + QByteArray(1500, 'j');
    Connection quick(gateway);
    quick.socket.write(whole);
    EXPECT_TRUE(pumpUntil([&] { return quick.status() != 0; }));
    EXPECT_EQ(quick.status(), 404);
    EXPECT_EQ(held(), 0);
}

// The process holds a bounded number of connections, below its descriptor limit, whatever the
// addresses: a new connection closes the one idle the longest, and is refused only when none is idle.
TEST_F(ConnectionLimitsTest, AtTheConnectionCapTheLongestIdleMakesRoom) {
    HttpLimits limits = smallLimits();
    limits.maxConnections = 3;
    limits.maxConnectionsPerAddress = 10;
    InProcessGateway capped(clock, limits);
    const auto open = [&](int count) { return pumpUntil([&] { return capped.openConnections().count() == count; }, 5000); };
    const QByteArray unfinished = "GET /functions/v1/missing HTTP/1.1\r\n";
    Connection oldest(capped);
    ASSERT_TRUE(open(1));
    clock.advance(1s);
    Connection idle(capped);
    ASSERT_TRUE(open(2));
    clock.advance(1s);
    Connection busy(capped);
    busy.socket.write(unfinished);
    ASSERT_TRUE(open(3));
    settle();

    Connection next(capped);
    EXPECT_TRUE(oldest.awaitClose());
    next.socket.write("GET /functions/v1/missing HTTP/1.1\r\nHost: test\r\napikey: " + capped.anonKey() + "\r\n\r\n");
    EXPECT_TRUE(pumpUntil([&] { return next.status() != 0; }));
    EXPECT_EQ(next.status(), 404);
    EXPECT_FALSE(idle.closed());
    EXPECT_FALSE(busy.closed());
    EXPECT_TRUE(open(3));

    idle.socket.write(unfinished);
    next.socket.write(unfinished);
    settle();
    Connection refused(capped);
    EXPECT_TRUE(refused.awaitClose());
    EXPECT_EQ(refused.status(), 503);
    EXPECT_FALSE(idle.closed() || next.closed() || busy.closed());
}

// At the cap, a flood from one address that reopens every connection it loses neither closes a
// signed-in user's connection, though it has been idle the longest, nor churns without end: the
// crowd's newest connections make room, and past a burst the address is refused instead.
TEST_F(ConnectionLimitsTest, AtTheCapAFloodMakesRoomWithItsOwnConnectionsAndOnlySoOften) {
    using zelmo::gateway::OpenConnections;
    HttpLimits limits = smallLimits();
    limits.maxConnections = OpenConnections::kCrowd + 2;
    limits.maxConnectionsPerAddress = 1000;
    limits.idleTimeout = 1h;
    InProcessGateway capped(clock, limits);
    const auto open = [&](int count) { return pumpUntil([&] { return capped.openConnections().count() == count; }, 5000); };
    const auto ask = [&](Connection& connection, const QByteArray& token) {
        connection.received.clear();
        connection.socket.write("GET /functions/v1/missing HTTP/1.1\r\nHost: test\r\napikey: " + capped.anonKey() +
                                "\r\nAuthorization: Bearer " + token + "\r\n\r\n");
        return pumpUntil([&] { return connection.status() != 0; });
    };
    Connection user(capped);
    ASSERT_TRUE(ask(user, capped.userToken(QStringLiteral("00000000-0000-4000-8000-000000000001"))));
    Connection stranger(capped);
    ASSERT_TRUE(ask(stranger, capped.anonKey()));
    clock.advance(1s);
    const QHostAddress flooder(QStringLiteral("127.0.0.2"));
    std::vector<std::unique_ptr<Connection>> flood;
    for (int i = 0; i < OpenConnections::kCrowd; ++i) {
        flood.push_back(std::make_unique<Connection>(capped, flooder));
    }
    ASSERT_TRUE(open(OpenConnections::kCrowd + 2));
    settle();

    int refused = 0;
    for (int i = 0; i < OpenConnections::kMakeRoomBurst + 10; ++i) {
        flood.push_back(std::make_unique<Connection>(capped, flooder));
        settle();
        refused += flood.back()->closed() && flood.back()->status() == 503 ? 1 : 0;
    }
    EXPECT_EQ(refused, 10) << "past its burst, the address is refused instead of making room";
    EXPECT_FALSE(user.closed()) << "a signed-in user's connection made room for the flood";
    EXPECT_FALSE(stranger.closed()) << "another address's connection made room while the flood held a crowd";
    EXPECT_TRUE(ask(user, capped.userToken(QStringLiteral("00000000-0000-4000-8000-000000000001"))));

    clock.advance(1s);
    flood.push_back(std::make_unique<Connection>(capped, flooder));
    settle();
    EXPECT_FALSE(flood.back()->closed()) << "a second later the address may make room again";
}

// The largest crowd may be busy to the last connection; then another crowd's newest idle one makes
// room, not a lone stranger's.
TEST_F(ConnectionLimitsTest, AtTheCapABusyCrowdLeavesRoomToBeMadeByTheNextCrowd) {
    using zelmo::gateway::OpenConnections;
    HttpLimits limits = smallLimits();
    limits.maxConnections = 2 * OpenConnections::kCrowd + 2;
    limits.maxConnectionsPerAddress = 1000;
    limits.idleTimeout = 1h;
    InProcessGateway capped(clock, limits);
    const auto open = [&](int count) { return pumpUntil([&] { return capped.openConnections().count() == count; }, 5000); };
    Connection stranger(capped);
    ASSERT_TRUE(open(1));
    clock.advance(1s);
    std::vector<std::unique_ptr<Connection>> busy;
    for (int i = 0; i <= OpenConnections::kCrowd; ++i) {
        busy.push_back(std::make_unique<Connection>(capped, QHostAddress(QStringLiteral("127.0.0.2"))));
        busy.back()->socket.write("GET /functions/v1/missing HTTP/1.1\r\n");
    }
    std::vector<std::unique_ptr<Connection>> idle;
    for (int i = 0; i < OpenConnections::kCrowd; ++i) {
        idle.push_back(std::make_unique<Connection>(capped, QHostAddress(QStringLiteral("127.0.0.3"))));
    }
    ASSERT_TRUE(open(2 * OpenConnections::kCrowd + 2));
    settle();

    Connection next(capped, QHostAddress(QStringLiteral("127.0.0.4")));
    EXPECT_TRUE(idle.back()->awaitClose());
    EXPECT_FALSE(next.closed());
    EXPECT_FALSE(stranger.closed()) << "a stranger's connection made room while a crowd had idle ones";
}

// Accepting fails while the process has no descriptor left; the listener tries again a little later
// instead of stopping for good.
TEST_F(ConnectionLimitsTest, AcceptingIsTriedAgainAfterTheProcessRanOutOfDescriptors) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowestFree = ::open("/dev/null", O_RDONLY);
    ::close(lowestFree);
    rlimit exhausted = saved;
    exhausted.rlim_cur = rlim_t(lowestFree);  // every descriptor below the limit is taken
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &exhausted), 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(gateway.url().port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    settle();  // the gateway fails to accept it
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(connected);
    const QByteArray request = plainRequest();
    ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
    settle();
    EXPECT_EQ(gateway.connections().held(QStringLiteral("127.0.0.1")), 0);

    QTimer::singleShot(0, [this] { clock.advance(zelmo::gateway::GuardedTcpServer::kAcceptRetry); });
    char reply[512] = {};
    EXPECT_TRUE(pumpUntil([&] { return ::recv(fd, reply, sizeof reply - 1, MSG_DONTWAIT) > 0; }, 5000));
    EXPECT_EQ(QByteArray(reply).mid(9, 3).toInt(), 404) << reply;
    ::close(fd);
}

}  // namespace
