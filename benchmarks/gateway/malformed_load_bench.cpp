// 200 concurrent keep-alive clients against the running local gateway (backend/run start, source its
// env): runs of REST reads only before and after one where every hundredth request is malformed
// (broken tokens of every shape, broken JSON, oversized headers), so drift between runs evens out. Reports whether every request was answered, how
// many connections the gateway dropped, and the good reads' throughput in both runs. Loopback only;
// each run stops after a fixed number of requests or a time limit.
#include <http_reply_head.h>
#include <testing/event_loop.h>

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Connections open side by side, each with at most one request outstanding, so this is also the
// most requests the gateway has in hand from one run.
constexpr int kClients = 200;
// Total for a run, shared by all clients through one counter rather than a quota for each; a fast
// connection simply takes more numbers.
constexpr int kRequestsPerRun = 20000;
// Gives 200 malformed requests in a run of 20000, spread over the kinds in turn.
constexpr int kMalformedEvery = 100;
constexpr int kRunLimitMs = 120000;

QByteArray base64Url(const QByteArray& text) {
    return text.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

struct Target {
    QString host;
    quint16 port = 0;
    QByteArray anonKey;
};

// The request with sequence number `n`: a read, or every hundredth one of the malformed kinds in turn.
QByteArray request(const Target& target, int n, bool withMalformed, bool& malformed) {
    static const QByteArray read = "GET /rest/v1/feature_permissions?select=role,route_path,enabled&limit=5 HTTP/1.1";
    // Hits n = 99, 199, 299 and so on, so a mixed run of 20000 holds 19800 reads.
    malformed = withMalformed && n % kMalformedEvery == kMalformedEvery - 1;
    const QByteArray key = target.anonKey;
    // Every entry in `headers` must bring its own CRLF. Content-Length is taken from the real
    // body, so even broken JSON is framed correctly and the fault stays inside the body.
    auto with = [](const QByteArray& line, const QByteArray& headers, const QByteArray& body = {}) {
        return line + "\r\nHost: bench\r\n" + headers + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    };
    if (!malformed) {
        return with(read, "apikey: " + key + "\r\n");
    }
    // Balanced brackets, hence well-formed JSON: what strains a parser here is the nesting depth
    // of 3000. It serves both as a token header and as a request body.
    static const QByteArray deep = QByteArray(3000, '[') + QByteArray(3000, ']');
    static const QByteArray hs256 = base64Url(R"({"alg":"HS256"})");
    // Built once, on the first malformed request, with the key passed then; later calls reuse
    // these bytes, so one process must keep to one key.
    static const std::vector<QByteArray> kinds{
        with(read, "apikey: eyJhbGciOjF9.e30.x\r\n"),
        with(read, "apikey: " + base64Url(R"({"alg":null})") + ".e30.\r\n"),
        with(read, "apikey: " + base64Url(deep) + ".e30.x\r\n"),
        with(read, "apikey: %%%.%%%\r\n"),
        with(read, "apikey: " + key + "\r\nAuthorization: Bearer " + hs256 + '.' + base64Url(R"({"exp":"x"})") + ".c2ln\r\n"),
        with(read, "apikey: " + key + "\r\nAuthorization: Basic YTpi\r\n"),
        with(read, "apikey: " + key + "\r\nX-Padding: " + QByteArray(64 * 1024, 'p') + "\r\n"),
        with("POST /rest/v1/feature_permissions HTTP/1.1", "apikey: " + key + "\r\nContent-Type: application/json\r\n", "{\"role\":"),
        with("POST /rest/v1/rpc/load_probe HTTP/1.1", "apikey: " + key + "\r\nContent-Type: application/json\r\n", deep),
        with("POST /functions/v1/create-user HTTP/1.1", "apikey: " + key + "\r\nContent-Type: application/json\r\n",
             R"({"action":5,"email":[],"password":{}})"),
        with("POST /functions/v1/secrets-status HTTP/1.1", "apikey: " + key + "\r\nContent-Type: application/json\r\n", "[1,"),
    };
    // The division numbers the malformed requests: n = 99 gives 0, n = 199 gives 1, and n = 1199
    // gives 11, which wraps to the first of the eleven kinds.
    return kinds[size_t(n / kMalformedEvery) % kinds.size()];
}

// Counts for one run, written by all its clients. Each answer also lands in exactly one of the
// good or malformed counters, so those five add up to `answered`.
struct Tally {
    int sent = 0;
    int answered = 0;
    int goodOk = 0;
    int goodOther = 0;
    int malformedRefused = 0;  // 4xx
    int malformedServerError = 0;
    int malformedOther = 0;
    int dropped = 0;  // the connection closed with a request unanswered

    void add(const Tally& other) {
        sent += other.sent;
        answered += other.answered;
        goodOk += other.goodOk;
        goodOther += other.goodOther;
        malformedRefused += other.malformedRefused;
        malformedServerError += other.malformedServerError;
        malformedOther += other.malformedOther;
        dropped += other.dropped;
    }
};

// One keep-alive connection sending its next request when the previous one is answered.
class Client {
public:
    // Keeps references to `target`, `next` and `tally`, so all three must outlive the client. The
    // handlers are attached before connecting so that no signal is missed.
    Client(const Target& target, bool withMalformed, int& next, Tally& tally)
        : m_target(target), m_withMalformed(withMalformed), m_next(next), m_tally(tally) {
        QObject::connect(&m_socket, &QTcpSocket::connected, [this] { sendNext(); });
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { receive(); });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, [this] { lost(); });
        connect();
    }
    // Also true before the first request and between connections, so it can't show on its own that
    // a run is over.
    bool idle() const { return !m_waiting; }

private:
    void connect() {
        // Bytes left from the old connection would otherwise be read as the start of the next
        // reply.
        m_buffer.clear();
        m_socket.connectToHost(m_target.host, m_target.port);
    }
    void sendNext() {
        if (m_next >= kRequestsPerRun) {
            m_waiting = false;
            return;
        }
        // A number is used up once taken: if the connection drops, that request is counted as lost
        // and not sent again.
        const int n = m_next++;
        // Also sets `m_malformed`, which count() reads when the reply comes; one flag is enough
        // because only one request is outstanding.
        m_socket.write(request(m_target, n, m_withMalformed, m_malformed));
        m_waiting = true;
        ++m_tally.sent;
    }
    void receive() {
        // A reply can arrive in several pieces, so bytes are collected until a whole head can be
        // taken.
        m_buffer += m_socket.readAll();
        while (m_waiting) {
            const std::optional<QByteArray> head = takeReplyHead(m_buffer);
            if (!head) {
                return;
            }
            // In "HTTP/1.1 200 OK" the status starts at index 9. Text that isn't a number becomes
            // 0 and is counted among the "other" replies.
            count(head->mid(9, 3).toInt());
            // Cleared before the close is handled, so that lost() doesn't count an answered
            // request as dropped.
            m_waiting = false;
            if (head->contains("connection: close")) {
                return;  // the reconnect sends the next one
            }
            sendNext();
        }
    }
    void count(int status) {
        ++m_tally.answered;
        if (!m_malformed) {
            ++(status == 200 ? m_tally.goodOk : m_tally.goodOther);
        } else if (status >= 400 && status < 500) {
            ++m_tally.malformedRefused;
        } else if (status >= 500) {
            ++m_tally.malformedServerError;
        } else {
            ++m_tally.malformedOther;
        }
    }
    void lost() {
        if (m_waiting) {
            ++m_tally.dropped;
            m_waiting = false;
        }
        // Reconnects only while numbers remain; the connected signal then leads back to
        // sendNext().
        if (m_next < kRequestsPerRun) {
            connect();
        }
    }

    const Target& m_target;
    const bool m_withMalformed;
    int& m_next;
    Tally& m_tally;
    QTcpSocket m_socket;
    QByteArray m_buffer;
    bool m_waiting = false;
    bool m_malformed = false;
};

struct RunResult {
    Tally tally;
    double seconds = 0;
    bool finished = false;
};

RunResult run(const Target& target, bool withMalformed) {
    RunResult result;
    // Declared before `clients`, like `result`, because the clients refer to both and must be
    // destroyed first.
    int next = 0;
    std::vector<std::unique_ptr<Client>> clients;
    QElapsedTimer clock;
    // Started before the clients exist, so the time includes opening the connections.
    clock.start();
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<Client>(target, withMalformed, next, result.tally));
    }
    result.finished = zelmo::testing::pumpUntil(
        [&] {
            // Both halves are needed: clients are idle at the start too, and when the last number
            // is taken replies are still outstanding.
            return next >= kRequestsPerRun &&
                   std::all_of(clients.begin(), clients.end(), [](const auto& c) { return c->idle(); });
        },
        kRunLimitMs);
    result.seconds = double(clock.nsecsElapsed()) / 1e9;
    return result;
}

void BM_GoodReadsBesideMalformedRequests(benchmark::State& state) {
    const QUrl url(qEnvironmentVariable("ZELMO_BACKEND_URL"));
    // QUrl::port() is -1 when the URL names no port, so the port must be written out.
    if (!url.isValid() || url.port() <= 0 || qEnvironmentVariableIsEmpty("ZELMO_BACKEND_ANON_KEY")) {
        state.SkipWithError("backend not running (ZELMO_BACKEND_URL, ZELMO_BACKEND_ANON_KEY)");
        return;
    }
    const Target target{url.host(), quint16(url.port()), qgetenv("ZELMO_BACKEND_ANON_KEY")};
    for (auto _ : state) {
        const RunResult before = run(target, false);
        const RunResult mixed = run(target, true);
        const RunResult after = run(target, false);
        state.SetIterationTime(before.seconds + mixed.seconds + after.seconds);
        Tally clean = before.tally;
        clean.add(after.tally);
        // Reads over total time, not the mean of two rates: 20000 in 10 s and 20000 in 30 s give
        // 1000 per second.
        const double cleanRate = clean.goodOk / (before.seconds + after.seconds);
        const double mixedRate = mixed.tally.goodOk / mixed.seconds;
        state.counters["clean_good_per_s"] = cleanRate;
        state.counters["mixed_good_per_s"] = mixedRate;
        // With equal run times this is about 99, not 100, since a mixed run has 19800 reads
        // against 20000.
        state.counters["mixed_vs_clean_pct"] = 100.0 * mixedRate / cleanRate;
        state.counters["requests"] = mixed.tally.sent;
        // Includes dropped requests as well as those still waiting when the time limit ended a
        // run.
        state.counters["unanswered"] = mixed.tally.sent - mixed.tally.answered + clean.sent - clean.answered;
        state.counters["dropped"] = mixed.tally.dropped + clean.dropped;
        state.counters["malformed_refused_4xx"] = mixed.tally.malformedRefused;
        state.counters["malformed_5xx"] = mixed.tally.malformedServerError;
        state.counters["malformed_other"] = mixed.tally.malformedOther;
        state.counters["good_not_200"] = mixed.tally.goodOther + clean.goodOther;
        // `finished` alone isn't enough, because a client whose request was dropped also becomes
        // idle.
        const bool allAnswered = before.finished && mixed.finished && after.finished &&
                                 clean.answered == 2 * kRequestsPerRun && mixed.tally.answered == kRequestsPerRun;
        // Malformed requests answered outside 4xx and 5xx are reported but don't fail the
        // benchmark.
        if (!allAnswered || mixed.tally.dropped + clean.dropped > 0 || mixed.tally.malformedServerError > 0 ||
            mixed.tally.goodOther + clean.goodOther > 0) {
            state.SkipWithError("a request went unanswered, was dropped or failed");
        }
    }
}
// One iteration is already three full runs, 60000 requests, so the count is fixed at 1 and the
// spread comes from the repetitions.
BENCHMARK(BM_GoodReadsBesideMalformedRequests)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace
