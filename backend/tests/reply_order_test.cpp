// The requests of one connection are answered one at a time and in the order they came: an answer made
// on the spot waits for the one before it still being made, the next request is not started while a
// reply waits for its client to take it, and a file goes out as the client reads it.
#include "in_process_gateway.h"

#include "http/file_span.h"

#include <base/manual_clock.h>
#include <testing/event_loop.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

using namespace std::chrono_literals;
using zelmo::ManualClock;
using zelmo::gateway::HttpReply;
using zelmo::gateway::HttpRequest;
using zelmo::gateway_testing::InProcessGateway;
using zelmo::testing::pumpUntil;

namespace {

// Answers at once, counting its calls.
struct AtOnce final : zelmo::gateway::HttpService {
    explicit AtOnce(HttpReply answer) : answer(std::move(answer)) {}
    HttpReply handle(const HttpRequest&) override {
        ++calls;
        return answer;
    }
    HttpReply answer;
    int calls = 0;
};

// Answers a second later on the gateway's clock.
struct Later final : zelmo::gateway::AsyncHttpService {
    explicit Later(zelmo::Clock& clock) : clock(clock) {}
    QCoro::Task<HttpReply> handle(HttpRequest) override {
        co_await clock.sleep(1s);
        co_return HttpReply::json(200, zelmo::Json{{"which", "later"}});
    }
    zelmo::Clock& clock;
};

// A client on a plain socket with a small receive buffer, which reads only when told.
class SlowReader {
public:
    explicit SlowReader(const InProcessGateway& gateway) : m_fd(::socket(AF_INET, SOCK_STREAM, 0)) {
        const int small = 32 * 1024;
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(gateway.url().port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~SlowReader() { ::close(m_fd); }

    bool connected() const { return m_connected; }
    void send(const QByteArray& bytes) { ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL); }
    // Reads what has come, keeping the event loop turning; false once the gateway has closed or cut
    // the connection.
    bool readSome() {
        char chunk[64 * 1024];
        ssize_t got = 0;
        while ((got = ::recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT)) > 0) {
            received.append(chunk, got);
        }
        const bool open = got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        pumpUntil([] { return false; }, 1);
        return open;
    }

    QByteArray received;

private:
    int m_fd;
    bool m_connected = false;
};

class ReplyOrderTest : public ::testing::Test {
protected:
    QByteArray get(const char* path) const {
        return QByteArray("GET ") + path + " HTTP/1.1\r\nHost: test\r\napikey: " + gateway.anonKey() + "\r\n\r\n";
    }
    static void settle() { pumpUntil([] { return false; }, 100); }

    ManualClock clock;
    InProcessGateway gateway{clock};
};

TEST_F(ReplyOrderTest, PipelinedRequestsAreAnsweredInTheOrderTheyCame) {
    Later later(clock);
    AtOnce now(HttpReply::json(200, zelmo::Json{{"which", "now"}}));
    gateway.server().addService(QStringLiteral("/later"), &later);
    gateway.server().addService(QStringLiteral("/now"), &now);
    SlowReader client(gateway);
    ASSERT_TRUE(client.connected());
    client.send(get("/later") + get("/now") + get("/later"));
    pumpUntil([&] { return now.calls == 1; }, 1000);
    settle();
    client.readSome();
    EXPECT_EQ(client.received, QByteArray()) << "answered before the request ahead of it";

    for (int i = 0; i < 2; ++i) {
        QTimer::singleShot(0, [this] { clock.advance(1s); });
        settle();
    }
    EXPECT_TRUE(pumpUntil([&] { return client.readSome() && client.received.count("HTTP/1.1 200") == 3; }, 5000));
    const qsizetype first = client.received.indexOf("later");
    const qsizetype second = client.received.indexOf("now");
    const qsizetype third = client.received.lastIndexOf("later");
    EXPECT_TRUE(first < second && second < third) << client.received.constData();
}

TEST_F(ReplyOrderTest, AConnectionsNextRequestWaitsUntilItsClientTakesTheReply) {
    constexpr int kRequests = 4;
    const QByteArray large(8 * 1024 * 1024, 'x');
    AtOnce service(HttpReply{200, "text/plain", {}, large});
    gateway.server().addService(QStringLiteral("/large"), &service);
    SlowReader client(gateway);
    ASSERT_TRUE(client.connected());
    QByteArray pipelined;
    for (int i = 0; i < kRequests; ++i) {
        pipelined += get("/large");
    }
    client.send(pipelined);
    ASSERT_TRUE(pumpUntil([&] { return service.calls == 1; }, 2000));
    settle();
    EXPECT_EQ(service.calls, 1) << "replies were made for a client that reads none";

    const qsizetype expected = kRequests * large.size();
    EXPECT_TRUE(pumpUntil([&] { return client.readSome() && client.received.size() >= expected; }, 20000));

    EXPECT_EQ(service.calls, kRequests);
    EXPECT_EQ(client.received.count("HTTP/1.1 200"), kRequests);
}

// A reply its client takes nothing of for the idle time goes with the connection, not kept until the
// client reads it.
TEST_F(ReplyOrderTest, AReplyNobodyReadsIsDroppedWithTheIdleConnection) {
    AtOnce service(HttpReply{200, "text/plain", {}, QByteArray(8 * 1024 * 1024, 'x')});
    gateway.server().addService(QStringLiteral("/large"), &service);
    SlowReader client(gateway);
    ASSERT_TRUE(client.connected());
    client.send(get("/large"));
    ASSERT_TRUE(pumpUntil([&] { return service.calls == 1; }, 2000));
    settle();
    QTimer::singleShot(0, [this] { clock.advance(zelmo::gateway::HttpLimits{}.idleTimeout); });
    settle();
    EXPECT_FALSE(client.readSome()) << "the connection waits for its client to read the reply";
}

TEST_F(ReplyOrderTest, AFileIsReadAsTheClientTakesIt) {
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("recording")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Larger than what the system buffers between the two ends.
    QByteArray content(16 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < content.size(); ++i) {
        content[i] = char(i % 251);
    }
    file.write(content);
    file.close();
    struct FileService final : zelmo::gateway::HttpService {
        HttpReply handle(const HttpRequest& request) override {
            HttpReply reply{200, "application/octet-stream", {}, {}};
            const bool part = request.path == QLatin1String("/part");
            reply.file = zelmo::gateway::FileSpan::open(path, part ? 1000 : 0, part ? 5000 : size);
            return reply;
        }
        QString path;
        qint64 size = 0;
    } service;
    service.path = file.fileName();
    service.size = content.size();
    gateway.server().addService(QStringLiteral("/file"), &service);

    // Whole, and a part, as they are in the file.
    SlowReader whole(gateway);
    whole.send(get("/file/part") + get("/file"));
    const QByteArray part = "Content-Length: 5000\r\n\r\n" + content.mid(1000, 5000) + "HTTP/1.1 200";
    EXPECT_TRUE(pumpUntil([&] { return whole.readSome() && whole.received.endsWith(content); }, 10000));
    EXPECT_TRUE(whole.received.contains(part));

    // A file that shrinks while a client takes its time is cut short: it was never read whole.
    SlowReader slow(gateway);
    slow.send(get("/file"));
    ASSERT_TRUE(pumpUntil([&] { return slow.readSome() && slow.received.contains("\r\n\r\n"); }, 5000));
    settle();
    ASSERT_TRUE(QFile::resize(file.fileName(), 1024 * 1024));
    EXPECT_TRUE(pumpUntil([&] { return !slow.readSome(); }, 10000)) << "the connection stays open";
    EXPECT_LT(slow.received.size(), 8 * 1024 * 1024);
}

}  // namespace
