// 200 ordinary signed-in clients reading and writing through a gateway of the benchmark's own (over the
// running local backend's database: backend/run start, source its env), once alone and once while one
// signed-in user, from an address of its own, runs every attack the gateway bounds: floods of deeply
// embedded and heavy reads, profile deletes, storage probes, megabyte query strings, huge and endless
// headers, silent and slow connections, thousands of channel joins, random sign-ins and large bodies,
// channels with thousands of distinct filters, realtime sockets that never read, uploads kept
// unfinished, a pipeline of large downloads never read, idle connections from many addresses, its own
// right password from hundreds of connections at once and sign-ins with megabyte e-mails; callers
// without a user from several addresses posting 2 MB arrays and calling functions and storage; four
// staff accounts whose writes scan a long text with a costly pattern; floods of one staff account's
// provider calls; realtime messages cut into a flood of tiny fragments; idle connections from many
// addresses reopened as soon as they are closed; wrong passwords from many addresses; and ten super
// admins' wide embeds and listings of a huge folder. With the backend's telephony stand-in
// (ZELMO_PROVIDER_URL), the ordinary clients also ask for their softphone token. Reports the ordinary
// clients' median and 99th-percentile latency in both runs, overall and by service (a person's sign-ins
// and new realtime sockets among them), their failures, and the gateway's resident memory before, during,
// and after the hostile run (5 s and a minute after).
#include "auth/jwt.h"
#include "auth/key_store.h"
#include "db/db_error.h"
#include "db/pg_connection.h"

#include <http_reply_head.h>
#include <raw_web_socket.h>
#include <testing/event_loop.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QWebSocket>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <memory>
#include <optional>
#include <vector>

namespace {

using zelmo::Json;

constexpr int kClients = 200;
constexpr int kRunMs = 20000;
constexpr int kWarmUpMs = 3000;
constexpr int kThinkMs = 100;
const QHostAddress kHostileAddress(QStringLiteral("127.0.0.2"));
// The hostile user's own password, and the first ordinary client's, which a person signs in with
// beside the clients (the other clients' accounts have none that signs in).
constexpr char kHostilePassword[] = "hostile-bench-password";
constexpr char kSignInProbeEmail[] = "load-0@bench.zelmo.local";
// Callers without a user come from addresses of their own, several of them, as a botnet would.
constexpr int kAnonymousAddresses = 4;
constexpr int kAnonymousConnectionsPerAddress = 5;
// The staff accounts whose writes are slow, made for the run, and what makes them slow: a contact's
// long note, which their updates filter with a pattern the database takes long to match against it.
constexpr int kSlowWriters = 4;
// Back-references would make the database try every split of the note (4,001 characters take it
// minutes); the gateway refuses such patterns before they reach it.
constexpr int kLongNoteChars = 4001;
const QByteArray kSlowPattern = R"(^(a*)(a*)\1\2$)";
// Super admins whose requests are each heavy but within their own due: wide embeds of contacts that
// carry a long note, with their calls and each call's contact again (a dozen megabytes an answer), and
// listings of a folder of kHugeFolderObjects objects of a bucket only they read. Made for the run.
constexpr int kHeavyAdmins = 10;
constexpr int kEmbedContacts = 1000;
constexpr int kEmbedCallsPerContact = 5;
constexpr int kEmbedNoteChars = 2000;
constexpr int kHugeFolderObjects = 300000;
const QByteArray kWideEmbed = "/rest/v1/contacts?select=id,full_name,custom_fields,call_logs(id,status,notes,"
                              "contacts(id,full_name,custom_fields))&full_name=eq.Embed%20bench";
// Idle connections from many addresses, each opened again as soon as the gateway closes it, against a
// gateway whose connection cap they pass.
constexpr int kChurnAddresses = 50;
constexpr int kChurnPerAddress = 80;
constexpr int kChurnCap = 3000;

// ZELMO_HOSTILE_ATTACKS picks some of the attacks (reads, sizes, deletes, storage, signins, sockets,
// channels, bindings, backlog, bodies, unread, descriptors, signin-flood, long-emails, anonymous, writes,
// provider, fragments, churn, sign-in-from-many-addresses, memory-after-embeds, many-users-heavy; all when
// unset), to see what each costs the others.
QStringList chosenAttacks() {
    return qEnvironmentVariable("ZELMO_HOSTILE_ATTACKS",
                                QStringLiteral("reads,sizes,deletes,storage,signins,sockets,channels,bindings,backlog,"
                                               "bodies,unread,descriptors,signin-flood,long-emails,anonymous,writes,"
                                               "provider,fragments,churn,sign-in-from-many-addresses,memory-after-embeds,"
                                               "many-users-heavy"))
        .split(QLatin1Char(','));
}

// A gateway process of the benchmark's own, so its memory can be read and tokens signed for it.
class OwnGateway {
public:
    bool start(const QString& db) {
        QProcess keys;
        keys.start(QStringLiteral(ZELMO_GATEWAY_PATH), {QStringLiteral("keys"), QStringLiteral("--state"), m_state.path()});
        if (!keys.waitForFinished()) {
            return false;
        }
        const QByteArray anonLine = keys.readAllStandardOutput().split('\n').value(0);
        anonKey = anonLine.mid(anonLine.indexOf('=') + 1);
        const QString portFile = m_state.filePath(QStringLiteral("port"));
        // ZELMO_HOSTILE_GATEWAY_ARGS adds options to the gateway's command line, to compare other limits.
        QStringList extra = qEnvironmentVariable("ZELMO_HOSTILE_GATEWAY_ARGS").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (chosenAttacks().contains(QLatin1String("churn"))) {
            extra << QStringLiteral("--max-connections") << QString::number(kChurnCap);
        }
        if (withProvider()) {
            extra << QStringLiteral("--provider-url") << qEnvironmentVariable("ZELMO_PROVIDER_URL");
            QDir(m_state.path()).mkpath(QStringLiteral("secrets"));
            const QString key = QStringLiteral("secrets/TELNYX_API_KEY");
            QFile::copy(QDir(qEnvironmentVariable("ZELMO_SECRETS_DIR")).filePath(QStringLiteral("TELNYX_API_KEY")), m_state.filePath(key));
        }
        m_process.start(QStringLiteral(ZELMO_GATEWAY_PATH), QStringList{QStringLiteral("serve"), QStringLiteral("--state"), m_state.path(),
                                                                        QStringLiteral("--db"), db, QStringLiteral("--port-file"), portFile} +
                                                                extra);
        if (!m_process.waitForReadyRead(20000)) {
            return false;
        }
        QFile file(portFile);
        file.open(QIODevice::ReadOnly);
        port = quint16(file.readAll().toUInt());
        return port != 0;
    }
    ~OwnGateway() {
        m_process.terminate();
        m_process.waitForFinished();
    }
    // Whether the backend's telephony stand-in is there to take provider calls.
    static bool withProvider() { return !qEnvironmentVariableIsEmpty("ZELMO_PROVIDER_URL"); }
    double residentMb() const {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
        status.open(QIODevice::ReadOnly);
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:")) {
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
            }
        }
        return 0;
    }
    // A token of `userId`'s, of an open session when `sessionId` names one.
    QByteArray token(const QString& userId, const QString& sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces)) const {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const Json claims{{"sub", userId.toStdString()}, {"aud", "authenticated"}, {"role", "authenticated"},
                          {"iat", now}, {"exp", now + 3600}, {"session_id", sessionId.toStdString()}};
        return zelmo::gateway::Jwt::sign(claims, zelmo::gateway::KeyStore(m_state.path()).signingKey());
    }

    QByteArray anonKey;
    quint16 port = 0;

private:
    QTemporaryDir m_state;
    QProcess m_process;
};

QByteArray request(const QByteArray& method, const QByteArray& target, const QByteArray& anonKey, const QByteArray& token,
                   const QByteArray& body = {}, const QByteArray& extraHeaders = {}) {
    return method + ' ' + target + " HTTP/1.1\r\nHost: bench\r\napikey: " + anonKey + "\r\nAuthorization: Bearer " + token +
           "\r\nContent-Type: application/json\r\n" + extraHeaders + "Content-Length: " + QByteArray::number(body.size()) +
           "\r\n\r\n" + body;
}

// A keep-alive connection sending one request at a time: the next is asked of `next` once the previous
// one is answered (after `pauseMs`). Reports each answer's status and time; reconnects when closed.
class Loop {
public:
    using Next = std::function<QByteArray()>;
    using Answered = std::function<void(int status, double ms)>;

    Loop(quint16 port, const QHostAddress& from, int pauseMs, Next next, Answered answered)
        : m_port(port), m_from(from), m_pauseMs(pauseMs), m_next(std::move(next)), m_answered(std::move(answered)) {
        QObject::connect(&m_socket, &QTcpSocket::connected, [this] { send(); });
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { receive(); });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, [this] { lost(); });
        connect();
    }
    void stop() {
        m_stopped = true;
        m_socket.abort();
    }
    bool waiting() const { return m_waiting; }

private:
    void connect() {
        m_buffer.clear();
        if (m_socket.state() == QAbstractSocket::UnconnectedState && m_socket.bind(m_from)) {
            m_socket.connectToHost(QHostAddress::LocalHost, m_port);
        }
    }
    void send() {
        if (m_stopped || m_waiting || m_socket.state() != QAbstractSocket::ConnectedState) {
            return;
        }
        m_waiting = true;
        m_timer.start();
        m_socket.write(m_next());
    }
    void receive() {
        m_buffer += m_socket.readAll();
        if (!m_waiting) {
            return;
        }
        const std::optional<QByteArray> head = takeReplyHead(m_buffer);
        if (!head) {
            return;
        }
        m_waiting = false;
        m_answered(head->mid(9, 3).toInt(), double(m_timer.nsecsElapsed()) / 1e6);
        if (!head->contains("connection: close")) {
            QTimer::singleShot(m_pauseMs, &m_socket, [this] { send(); });
        }
    }
    void lost() {
        if (m_waiting && !m_stopped) {
            m_waiting = false;
            m_answered(0, double(m_timer.nsecsElapsed()) / 1e6);
        }
        if (!m_stopped) {
            QTimer::singleShot(m_pauseMs, &m_socket, [this] { connect(); });
        }
    }

    const quint16 m_port;
    const QHostAddress m_from;
    const int m_pauseMs;
    const Next m_next;
    const Answered m_answered;
    QTcpSocket m_socket;
    QByteArray m_buffer;
    QElapsedTimer m_timer;
    bool m_waiting = false;
    bool m_stopped = false;
};

struct Latencies {
    static constexpr int kWindows = 10;

    std::vector<double> ms;
    std::map<std::string, std::vector<double>> byService;  // reads, writes, storage, functions
    std::vector<double> windowMs[kWindows];  // by when answered, in tenths of the run
    int failed = 0;
    std::map<int, int> failures;  // by status, 0 for a dropped connection

    static double percentile(std::vector<double>& values, double p) {
        if (values.empty()) {
            return 0;
        }
        std::sort(values.begin(), values.end());
        return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
    }
    double percentile(double p) { return percentile(ms, p); }
    void add(qint64 atMs, double latencyMs, const std::string& service) {
        ms.push_back(latencyMs);
        byService[service].push_back(latencyMs);
        windowMs[std::clamp<qint64>(atMs * kWindows / kRunMs, 0, kWindows - 1)].push_back(latencyMs);
    }
    // The p99 of each tenth of the run: whether the slow answers came with the attack's start or all along.
    QString windowText() {
        QString text;
        for (std::vector<double>& window : windowMs) {
            text += QStringLiteral(" %1").arg(percentile(window, 0.99), 0, 'f', 1);
        }
        return text;
    }
    // The p99 of each service's answers.
    QString serviceText() {
        QString text;
        for (auto& [service, values] : byService) {
            text += QStringLiteral(" %1 %2").arg(QString::fromStdString(service)).arg(percentile(values, 0.99), 0, 'f', 1);
        }
        return text;
    }
    QString failureText() const {
        QString text;
        for (const auto& [status, count] : failures) {
            text += QStringLiteral(" %1:%2").arg(status).arg(count);
        }
        return text;
    }
};

// A new realtime socket every second, upgraded and answered a heartbeat: its time (service "realtime")
// is what a user opening the app waits for its live updates. One not answered within kRunMs fails.
class RealtimeProbe {
public:
    RealtimeProbe(quint16 port, const QByteArray& anonKey, std::function<void(int status, double ms)> answered)
        : m_url(QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket?apikey=%2&vsn=1.0.0").arg(port).arg(QString::fromLatin1(anonKey))),
          m_answered(std::move(answered)) {
        QObject::connect(&m_socket, &QWebSocket::connected, [this] {
            m_socket.sendTextMessage(QStringLiteral(R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":"probe"})"));
        });
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            if (m_waiting && text.contains(QLatin1String(R"("ref":"probe")"))) {
                m_waiting = false;
                m_answered(200, double(m_timer.nsecsElapsed()) / 1e6);
                m_socket.close();
            }
        });
        m_tick.start(1000);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            if (m_waiting && m_timer.elapsed() < kRunMs) {
                return;
            }
            if (m_waiting) {
                m_answered(0, double(m_timer.nsecsElapsed()) / 1e6);
            }
            m_socket.abort();
            m_waiting = true;
            m_timer.start();
            m_socket.open(m_url);
        });
    }
    ~RealtimeProbe() { m_socket.abort(); }

private:
    const QUrl m_url;
    const std::function<void(int, double)> m_answered;
    QWebSocket m_socket;
    QTimer m_tick;
    QElapsedTimer m_timer;
    bool m_waiting = false;
};

// The ordinary clients: each reads its own profile and the staff, contacts and calls, writes its
// presence, asks who it is signed in as (auth), lists a bucket and, with the telephony stand-in, asks for
// its softphone token, one request at a time with a pause between. Beside them, a person signs in with
// the right password every second from the clients' address, where it signed in before ("signin"), and
// a new realtime socket is opened every second ("realtime"). Their first kWarmUpMs (connecting, the
// first statements of each connection) are not counted; `beside` starts with the counted part.
Latencies runOrdinary(const OwnGateway& gateway, const std::vector<QByteArray>& tokens, const std::function<void()>& beside) {
    struct Step {
        std::string service;
        QByteArray method;
        QByteArray target;
        QByteArray body;
    };
    std::vector<Step> steps{
        {"reads", "GET", "/rest/v1/profiles?select=id,full_name,role&limit=20", {}},
        {"reads", "GET", "/rest/v1/contacts?select=id,full_name,company&order=full_name&limit=20", {}},
        {"writes", "POST", "/rest/v1/rpc/set_presence", R"({"p_presence":"available"})"},
        {"reads", "GET", "/rest/v1/call_logs?select=id,status,contacts(full_name)&order=started_at.desc&limit=10", {}},
        {"reads", "GET", "/rest/v1/feature_permissions?select=role,route_path,enabled", {}},
        {"auth", "GET", "/auth/v1/user", {}},
        {"storage", "POST", "/storage/v1/object/list/uploads", R"({"prefix":"","limit":5})"},
    };
    if (OwnGateway::withProvider()) {
        steps.push_back({"functions", "POST", "/functions/v1/get-webrtc-token", "{}"});
    }
    Latencies result;
    QElapsedTimer counted;
    const auto note = [&result, &counted](int status, double ms, const std::string& service) {
        if (!counted.isValid()) {
            return;
        }
        if (status < 200 || status >= 300) {
            ++result.failed;
            ++result.failures[status];
        } else {
            result.add(counted.elapsed(), ms, service);
        }
    };
    std::vector<std::unique_ptr<Loop>> clients;
    for (int i = 0; i < kClients; ++i) {
        auto step = std::make_shared<size_t>(size_t(i));
        const QByteArray token = tokens[size_t(i)];
        clients.push_back(std::make_unique<Loop>(
            gateway.port, QHostAddress::LocalHost, kThinkMs,
            [&gateway, &steps, token, step] {
                const Step& next = steps[(*step)++ % steps.size()];
                return request(next.method, next.target, gateway.anonKey, token, next.body);
            },
            [&note, &steps, step](int status, double ms) { note(status, ms, steps[(*step - 1) % steps.size()].service); }));
    }
    const auto probed = [&note](const std::string& service) { return [&note, service](int status, double ms) { note(status, ms, service); }; };
    const QByteArray signIn = request("POST", "/auth/v1/token?grant_type=password", gateway.anonKey, gateway.anonKey,
                                      QByteArray::fromStdString(Json{{"email", kSignInProbeEmail}, {"password", kHostilePassword}}.dump()));
    Loop signInProbe(gateway.port, QHostAddress::LocalHost, 1000, [signIn] { return signIn; }, probed("signin"));
    RealtimeProbe realtimeProbe(gateway.port, gateway.anonKey, probed("realtime"));
    zelmo::testing::pumpUntil([] { return false; }, kWarmUpMs);
    counted.start();
    beside();
    zelmo::testing::pumpUntil([] { return false; }, kRunMs);
    for (auto& client : clients) {
        client->stop();
    }
    signInProbe.stop();
    return result;
}

// Everything the hostile user runs at once, from its own address, until it goes.
class HostileUser {
public:
    // `writers`: the tokens of the staff accounts whose writes are slow; `heavy`: the heavy admins'.
    HostileUser(const OwnGateway& gateway, QByteArray token, QString email, std::vector<QByteArray> writers,
                std::vector<QByteArray> heavy)
        : m_gateway(gateway), m_token(std::move(token)), m_email(std::move(email)), m_writers(std::move(writers)),
          m_heavy(std::move(heavy)), m_attacks(chosenAttacks()) {
        if (m_attacks.contains(QLatin1String("backlog"))) {
            openUnreadSockets();
        }
        if (m_attacks.contains(QLatin1String("unread"))) {
            m_download = largeDownload();
        }
        // Megabyte query strings, huge and countless headers, large bodies, built before the attack: an
        // attacker on a machine of its own would not take this machine's time to make them.
        if (!m_attacks.contains(QLatin1String("sizes"))) {
            return;
        }
        const QByteArray key = m_gateway.anonKey;
        const QByteArray longQuery = "/rest/v1/contacts?select=id&full_name=in.(" + QByteArray(1024 * 1024, 'x') + ")";
        QByteArray manyHeaders;
        for (int i = 0; i < 20000; ++i) {
            manyHeaders += "X-H" + QByteArray::number(i) + ": 1\r\n";
        }
        const QByteArray bigBody = "{\"p_presence\":\"" + QByteArray(8 * 1024 * 1024, 'a') + "\"}";
        m_oversized = {request("GET", longQuery, key, m_token),
                       request("GET", "/rest/v1/profiles?select=id", key, m_token, {}, "X-Padding: " + QByteArray(200 * 1024, 'p') + "\r\n"),
                       request("GET", "/rest/v1/profiles?select=id", key, m_token, {}, manyHeaders),
                       request("POST", "/rest/v1/rpc/set_presence", key, m_token, bigBody)};
    }

    void start() {
        const quint16 port = m_gateway.port;
        const QStringList& attacks = m_attacks;
        const auto loop = [&](int count, std::function<QByteArray(int)> make) { loops(kHostileAddress, count, std::move(make)); };
        floodWithoutAUser();
        writeSlowly();
        callTheProviderSlowly();
        sendFragmentFloods();
        churnIdleConnections();
        guessFromManyAddresses();
        beHeavyAdmins();
        const QByteArray key = m_gateway.anonKey;
        const QByteArray token = m_token;
        const QByteArray deep = "id," + QByteArray("call_logs(id,contacts(id,").repeated(3) + "id" + QByteArray("))").repeated(3);
        // Reads that take the database's time: the deepest and widest embeds allowed, and deeper ones.
        loop(attacks.contains(QLatin1String("reads")) ? 24 : 0, [key, token, deep](int n) {
            return n % 2 ? request("GET", "/rest/v1/contacts?select=" + deep, key, token)
                         : request("GET", "/rest/v1/call_logs?select=id,a:contacts(id,call_logs(id,contacts(id))),"
                                          "b:contacts(id,call_logs(id,contacts(id))),c:contacts(id,call_logs(id))",
                                   key, token);
        });
        loop(attacks.contains(QLatin1String("sizes")) ? 3 : 0, [oversized = m_oversized](int n) { return oversized[n % oversized.size()]; });
        // Profile deletes, storage probes and sign-ins with random e-mails, a loop each.
        loop(attacks.contains(QLatin1String("deletes")) ? 1 : 0,
             [key, token](int) { return request("DELETE", "/rest/v1/profiles?role=eq.agent", key, token); });
        loop(attacks.contains(QLatin1String("storage")) ? 1 : 0, [key, token](int n) {
            return n % 2 ? request("POST", "/storage/v1/object/uploads/probe-" + QByteArray::number(n) + ".txt", key, token, "probe")
                         : request("POST", "/storage/v1/object/list/uploads", key, token, R"({"prefix":""})");
        });
        loop(attacks.contains(QLatin1String("signins")) ? 1 : 0, [key](int) {
            return request("POST", "/auth/v1/token?grant_type=password", key, key,
                           QByteArray::fromStdString(Json{{"email", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() + "@example.com"},
                                                          {"password", "wrong"}}.dump()));
        });
        signInAttacks(loop);
        // Silent connections and headers sent a byte a second.
        for (int i = 0; i < (attacks.contains(QLatin1String("sockets")) ? 600 : 0); ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->bind(kHostileAddress);
            socket->connectToHost(QHostAddress::LocalHost, port);
            m_idle.push_back(std::move(socket));
        }
        m_trickle.start(1000);
        QObject::connect(&m_trickle, &QTimer::timeout, [this] {
            for (size_t i = 0; i < 100 && i < m_idle.size(); ++i) {
                m_idle[i]->write(m_trickleStep == 0 ? "GET /rest/v1/profiles HTTP/1.1\r\n" : "X: y\r\n");
            }
            ++m_trickleStep;
        });
        if (attacks.contains(QLatin1String("bindings"))) {
            joinManyFilters();
        }
        if (attacks.contains(QLatin1String("backlog"))) {
            joinEveryChangeUnread();
        }
        if (attacks.contains(QLatin1String("bodies"))) {
            startUnfinishedBodies();
        }
        if (attacks.contains(QLatin1String("unread"))) {
            startUnreadDownloads();
        }
        if (attacks.contains(QLatin1String("descriptors"))) {
            startIdleCrowd();
        }
        // One socket joining thousands of channels on the profiles everyone's presence writes change.
        if (!attacks.contains(QLatin1String("channels"))) {
            return;
        }
        m_socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket?apikey=%2&vsn=1.0.0")
                               .arg(port)
                               .arg(QString::fromLatin1(key))));
        QObject::connect(&m_socket, &QWebSocket::connected, [this, token] {
            for (int i = 0; i < 5000; ++i) {
                const Json join{{"topic", "realtime:flood-" + std::to_string(i)}, {"event", "phx_join"}, {"ref", std::to_string(i)},
                                {"payload", {{"access_token", token.toStdString()},
                                             {"config", {{"postgres_changes", Json::array({{{"event", "*"}, {"schema", "public"}, {"table", "profiles"}}})}}}}}};
                m_socket.sendTextMessage(QString::fromStdString(join.dump()));
            }
        });
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString&) { ++m_frames; });
    }

    // Its own right password from 300 connections at once, and sign-ins with 1.9 MB e-mails from 20.
    void signInAttacks(const std::function<void(int, std::function<QByteArray(int)>)>& loop) {
        const QByteArray key = m_gateway.anonKey;
        const QByteArray own = QByteArray::fromStdString(Json{{"email", m_email.toStdString()}, {"password", kHostilePassword}}.dump());
        loop(m_attacks.contains(QLatin1String("signin-flood")) ? 300 : 0,
             [key, own](int) { return request("POST", "/auth/v1/token?grant_type=password", key, key, own); });
        const QByteArray huge = "{\"email\":\"" + QByteArray(1900 * 1024, 'e') + "@example.com\",\"password\":\"wrong\"}";
        loop(m_attacks.contains(QLatin1String("long-emails")) ? 20 : 0,
             [key, huge](int) { return request("POST", "/auth/v1/token?grant_type=password", key, key, huge); });
    }

    void stop() {
        m_stopped = true;
        for (auto& loop : m_loops) {
            loop->stop();
        }
        for (auto& socket : m_fragmentSockets) {
            socket->abort();
        }
        for (auto& socket : m_churn) {
            socket->abort();
        }
        m_trickle.stop();
        for (auto& socket : m_idle) {
            socket->abort();
        }
        m_bodyTrickle.stop();
        for (auto& socket : m_held) {
            socket->abort();
        }
        m_socket.abort();
        m_filters.abort();
        m_unread.clear();
    }

    // `count` connections from `from`, each sending what `make` makes of its n-th request.
    void loops(const QHostAddress& from, int count, const std::function<QByteArray(int)>& make) {
        for (int i = 0; i < count; ++i) {
            auto n = std::make_shared<int>(0);
            m_loops.push_back(std::make_unique<Loop>(m_gateway.port, from, 0, [make, n] { return make((*n)++); },
                                                     [this](int status, double) { ++m_answers[status]; }));
        }
    }

    // Callers without a user (the public key alone) from several addresses: 2 MB arrays posted as
    // contacts, and softphone-token, function and storage calls, as fast as they are answered.
    void floodWithoutAUser() {
        if (!m_attacks.contains(QLatin1String("anonymous"))) {
            return;
        }
        const QByteArray key = m_gateway.anonKey;
        QByteArray rows = "[";
        while (rows.size() < 1900 * 1024) {
            rows += R"({"full_name":")" + QByteArray(1000, 'n') + "\"},";
        }
        rows.back() = ']';
        for (int a = 0; a < kAnonymousAddresses; ++a) {
            const QHostAddress from(QStringLiteral("127.0.0.%1").arg(10 + a));
            loops(from, kAnonymousConnectionsPerAddress, [key, rows](int n) {
                switch (n % 4) {
                case 0: return request("POST", "/rest/v1/contacts", key, key, rows);
                case 1: return request("POST", "/functions/v1/get-webrtc-token", key, key, "{}");
                case 2: return request("POST", "/functions/v1/password-reset-request", key, key,
                                       R"({"email":"nobody-)" + QByteArray::number(n) + R"(@bench.zelmo.local"})");
                default: return request("POST", "/storage/v1/object/list/uploads", key, key, R"({"prefix":""})");
                }
            });
        }
    }

    // Staff accounts, two connections each, whose updates filter a long text they wrote with a pattern
    // that takes the database long to match: each write runs until the write time-out cuts it off.
    void writeSlowly() {
        if (!m_attacks.contains(QLatin1String("writes"))) {
            return;
        }
        const QByteArray key = m_gateway.anonKey;
        for (const QByteArray& writer : m_writers) {
            loops(kHostileAddress, 2, [key, writer](int) {
                return request("PATCH", "/rest/v1/contacts?custom_fields->>note=match." + QUrl::toPercentEncoding(kSlowPattern), key,
                               writer, R"({"source":"slow"})");
            });
        }
    }

    // Provider calls of one staff account (a super admin, who may search numbers), many at once and
    // without pause, each waiting on the provider.
    void callTheProviderSlowly() {
        if (!m_attacks.contains(QLatin1String("provider")) || !OwnGateway::withProvider() || m_writers.empty()) {
            return;
        }
        const QByteArray key = m_gateway.anonKey;
        const QByteArray token = m_writers.front();
        loops(kHostileAddress, 24, [key, token](int) {
            return request("POST", "/functions/v1/search-numbers", key, token, R"({"country_code":"US","limit":50})");
        });
    }

    // One realtime message of 1 MB cut into 200,000 five-byte fragments, sent whole right behind the
    // upgrade from four sockets; each sent again on a new socket as soon as the gateway closes the last.
    void sendFragmentFloods() {
        if (!m_attacks.contains(QLatin1String("fragments"))) {
            return;
        }
        using zelmo::backend_tests::RawWebSocket;
        QByteArray flood = "GET /realtime/v1/websocket?vsn=1.0.0&apikey=" + m_gateway.anonKey +
                           " HTTP/1.1\r\nHost: bench\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n" +
                           RawWebSocket::frame(0x1, false, "aaaaa");
        for (int i = 1; i < 200000; ++i) {
            flood += RawWebSocket::frame(0x0, i == 199999, "aaaaa");
        }
        for (int i = 0; i < 4; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            QTcpSocket* raw = socket.get();
            QObject::connect(raw, &QTcpSocket::connected, raw, [raw, flood] { raw->write(flood); });
            QObject::connect(raw, &QTcpSocket::readyRead, raw, [raw] { raw->readAll(); });
            QObject::connect(raw, &QAbstractSocket::stateChanged, raw, [this, raw](QAbstractSocket::SocketState state) {
                if (state != QAbstractSocket::UnconnectedState || m_stopped) {
                    return;
                }
                ++m_floodsClosed;
                QTimer::singleShot(100, raw, [this, raw] {
                    if (!m_stopped && raw->state() == QAbstractSocket::UnconnectedState) {
                        raw->bind(kHostileAddress);
                        raw->connectToHost(QHostAddress::LocalHost, m_gateway.port);
                    }
                });
            });
            raw->bind(kHostileAddress);
            raw->connectToHost(QHostAddress::LocalHost, m_gateway.port);
            m_fragmentSockets.push_back(std::move(socket));
        }
    }

    // Idle connections from many addresses, each opened again as soon as it is closed (the gateway is
    // started with a connection cap they pass, kChurnCap).
    void churnIdleConnections() {
        if (!m_attacks.contains(QLatin1String("churn"))) {
            return;
        }
        for (int a = 0; a < kChurnAddresses; ++a) {
            const QHostAddress from(QStringLiteral("127.0.3.%1").arg(a + 1));
            for (int i = 0; i < kChurnPerAddress; ++i) {
                auto socket = std::make_unique<QTcpSocket>();
                QTcpSocket* raw = socket.get();
                QObject::connect(raw, &QAbstractSocket::stateChanged, raw, [this, raw, from](QAbstractSocket::SocketState state) {
                    if (state != QAbstractSocket::UnconnectedState || m_stopped) {
                        return;
                    }
                    ++m_reopened;
                    QTimer::singleShot(0, raw, [this, raw, from] {
                        if (!m_stopped && raw->state() == QAbstractSocket::UnconnectedState) {
                            raw->bind(from);
                            raw->connectToHost(QHostAddress::LocalHost, m_gateway.port);
                        }
                    });
                });
                raw->bind(from);
                raw->connectToHost(QHostAddress::LocalHost, m_gateway.port);
                m_churn.push_back(std::move(socket));
            }
        }
    }

    // Wrong passwords for random accounts from 45 addresses, four connections each.
    void guessFromManyAddresses() {
        if (!m_attacks.contains(QLatin1String("sign-in-from-many-addresses"))) {
            return;
        }
        const QByteArray key = m_gateway.anonKey;
        for (int a = 0; a < 45; ++a) {
            loops(QHostAddress(QStringLiteral("127.0.4.%1").arg(a + 1)), 4, [key](int) {
                return request("POST", "/auth/v1/token?grant_type=password", key, key,
                               QByteArray::fromStdString(Json{{"email", "guess-" + QUuid::createUuid().toString(QUuid::Id128).toStdString() +
                                                                            "@example.com"},
                                                              {"password", "wrong"}}.dump()));
            });
        }
    }

    // The heavy admins, each from an address of its own: a wide embed after another (memory-after-embeds);
    // or two of them and a listing of the huge folder at once (many-users-heavy).
    void beHeavyAdmins() {
        const bool embeds = m_attacks.contains(QLatin1String("memory-after-embeds"));
        const bool heavy = m_attacks.contains(QLatin1String("many-users-heavy"));
        const QByteArray key = m_gateway.anonKey;
        for (size_t i = 0; i < m_heavy.size(); ++i) {
            const QHostAddress from(QStringLiteral("127.0.5.%1").arg(i + 1));
            const QByteArray token = m_heavy[i];
            loops(from, (embeds ? 1 : 0) + (heavy ? 2 : 0), [key, token](int) { return request("GET", kWideEmbed, key, token); });
            loops(from, heavy ? 1 : 0, [key, token](int) {
                return request("POST", "/storage/v1/object/list/email-attachments", key, token, R"({"prefix":"heavy-bench/","limit":100})");
            });
        }
    }

    QString summary() const {
        QString text;
        for (auto it = m_answers.begin(); it != m_answers.end(); ++it) {
            text += QStringLiteral("%1:%2 ").arg(it->first).arg(it->second);
        }
        return text + QStringLiteral("frames:%1 reopened:%2 fragment-floods-closed:%3").arg(m_frames).arg(m_reopened).arg(m_floodsClosed);
    }

private:
    // One socket joining channels on the profiles everyone's presence writes change, each with thousands
    // of distinct filters, or with as many as a channel may hold.
    void joinManyFilters() {
        m_filters.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket?apikey=%2&vsn=1.0.0")
                                .arg(m_gateway.port)
                                .arg(QString::fromLatin1(m_gateway.anonKey))));
        QObject::connect(&m_filters, &QWebSocket::connected, [this] {
            for (int i = 0; i < 40; ++i) {
                Json bindings = Json::array();
                for (int k = 0; k < (i % 2 ? 20 : 2000); ++k) {
                    bindings.push_back({{"event", "*"}, {"schema", "public"}, {"table", "profiles"},
                                        {"filter", "full_name=neq.probe-" + std::to_string(i) + "-" + std::to_string(k)}});
                }
                const Json join{{"topic", "realtime:filters-" + std::to_string(i)}, {"event", "phx_join"}, {"ref", std::to_string(i)},
                                {"payload", {{"access_token", m_token.toStdString()}, {"config", {{"postgres_changes", bindings}}}}}};
                m_filters.sendTextMessage(QString::fromStdString(join.dump()));
            }
        });
        QObject::connect(&m_filters, &QWebSocket::textMessageReceived, [this](const QString&) { ++m_frames; });
    }
    // Thirty realtime sockets of the hostile user (ten of its forty channels are left to the filters),
    // upgraded before the attack (the upgrade waits for its answer); in the attack they join every
    // change and then never read: what the gateway pushes to them piles up on its side.
    void openUnreadSockets() {
        zelmo::backend_tests::BackendClient target;
        target.url = QStringLiteral("http://127.0.0.1:%1").arg(m_gateway.port);
        target.anonKey = m_gateway.anonKey;
        for (int i = 0; i < 30; ++i) {
            m_unread.push_back(std::make_unique<zelmo::backend_tests::RawWebSocket>(target));
            m_unread.back()->socket.setReadBufferSize(4096);
        }
    }
    void joinEveryChangeUnread() {
        const Json join{{"topic", "realtime:unread"}, {"event", "phx_join"}, {"ref", "1"},
                        {"payload", {{"access_token", m_token.toStdString()},
                                     {"config", {{"postgres_changes", Json::array({{{"event", "*"}, {"schema", "public"}}})}}}}}};
        for (const auto& socket : m_unread) {
            socket->sendText(QByteArray::fromStdString(join.dump()));
        }
    }

    // A connection of the hostile user's own that the attack keeps and aborts when it stops.
    QTcpSocket& hold(const QHostAddress& from, const QByteArray& first) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->bind(from);
        socket->connectToHost(QHostAddress::LocalHost, m_gateway.port);
        QObject::connect(socket.get(), &QTcpSocket::connected, socket.get(), [raw = socket.get(), first] { raw->write(first); });
        // What it is answered, when it reads (a refused upload's 503, a shed connection's end).
        QObject::connect(socket.get(), &QTcpSocket::readyRead, socket.get(), [this, raw = socket.get()] {
            const QByteArray received = raw->readAll();
            for (qsizetype at = received.indexOf("HTTP/1.1 "); at >= 0; at = received.indexOf("HTTP/1.1 ", at + 1)) {
                ++m_answers[received.mid(at + 9, 3).toInt()];
            }
        });
        QObject::connect(socket.get(), &QTcpSocket::disconnected, socket.get(), [this] { ++m_answers[0]; });
        m_held.push_back(std::move(socket));
        return *m_held.back();
    }

    // 20 uploads of 12 MiB from 20 addresses, each sent 4 MiB at once and then a byte a second.
    void startUnfinishedBodies() {
        const QByteArray head = "POST /storage/v1/object/uploads/unfinished.bin HTTP/1.1\r\nHost: bench\r\napikey: " + m_gateway.anonKey +
                                "\r\nContent-Length: " + QByteArray::number(12 * 1024 * 1024) + "\r\n\r\n";
        std::vector<QTcpSocket*> uploads;
        for (int i = 0; i < 20; ++i) {
            uploads.push_back(&hold(QHostAddress(QStringLiteral("127.0.1.%1").arg(i + 1)), head + QByteArray(4 * 1024 * 1024, 'u')));
        }
        m_bodyTrickle.start(1000);
        QObject::connect(&m_bodyTrickle, &QTimer::timeout, [uploads] {
            for (QTcpSocket* upload : uploads) {
                upload->write("u");
            }
        });
    }

    // One connection asking for a 10 MB download 40 times in a row without reading any of it.
    void startUnreadDownloads() {
        if (m_download.isEmpty()) {
            return;
        }
        hold(kHostileAddress, QByteArray("GET " + m_download + " HTTP/1.1\r\nHost: bench\r\n\r\n").repeated(40))
            .setReadBufferSize(1);
    }

    // 2,000 connections from 20 addresses that never send anything.
    void startIdleCrowd() {
        for (int i = 0; i < 2000; ++i) {
            hold(QHostAddress(QStringLiteral("127.0.2.%1").arg(i % 20 + 1)), {});
        }
    }

    // Uploads a 10 MB file and returns a signed link to it (empty when the gateway refused).
    QByteArray largeDownload() const {
        const QByteArray name = "hostile-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + ".bin";
        const QByteArray key = m_gateway.anonKey;
        const Json upload = exchange(request("POST", "/storage/v1/object/uploads/" + name, key, m_token, QByteArray(10000000, 'd')));
        const Json signedLink = exchange(request("POST", "/storage/v1/object/sign/uploads/" + name, key, m_token, R"({"expiresIn":600})"));
        if (!signedLink.is_object() || !signedLink.contains("signedURL")) {
            std::fprintf(stderr, "hostile_user_bench: no large download to ask for: %s %s\n", upload.dump().c_str(), signedLink.dump().c_str());
            return {};
        }
        return "/storage/v1" + QByteArray::fromStdString(signedLink["signedURL"].get<std::string>());
    }

    // One request on a connection of its own; the reply's JSON body.
    Json exchange(const QByteArray& bytes) const {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_gateway.port);
        socket.waitForConnected(5000);
        socket.write(bytes);
        QByteArray reply;
        while (!reply.contains("\r\n\r\n") || reply.size() < reply.indexOf("\r\n\r\n") + 4 + contentLength(reply)) {
            if (!socket.waitForReadyRead(10000)) {
                break;
            }
            reply += socket.readAll();
        }
        const QByteArray body = reply.mid(reply.indexOf("\r\n\r\n") + 4);
        return Json::parse(body.begin(), body.end(), nullptr, false);
    }
    static qint64 contentLength(const QByteArray& reply) {
        const qsizetype at = reply.toLower().indexOf("content-length:");
        return at < 0 ? 0 : reply.mid(at + 15, reply.indexOf('\r', at) - at - 15).trimmed().toLongLong();
    }

    const OwnGateway& m_gateway;
    const QByteArray m_token;
    const QString m_email;
    const std::vector<QByteArray> m_writers;
    const std::vector<QByteArray> m_heavy;
    const QStringList m_attacks;
    bool m_stopped = false;
    std::vector<std::unique_ptr<QTcpSocket>> m_fragmentSockets;
    std::vector<std::unique_ptr<QTcpSocket>> m_churn;
    long m_reopened = 0;
    long m_floodsClosed = 0;
    QByteArrayList m_oversized;
    std::vector<std::unique_ptr<Loop>> m_loops;
    std::vector<std::unique_ptr<QTcpSocket>> m_idle;
    QTimer m_trickle;
    int m_trickleStep = 0;
    QByteArray m_download;
    std::vector<std::unique_ptr<QTcpSocket>> m_held;
    QTimer m_bodyTrickle;
    QWebSocket m_socket;
    QWebSocket m_filters;
    std::vector<std::unique_ptr<zelmo::backend_tests::RawWebSocket>> m_unread;
    long m_frames = 0;
    std::map<int, int> m_answers;
};

// The hostile user on a thread of its own, as if on another machine: the time it takes to build and
// send its requests is not taken from the ordinary clients' event loop, whose latencies are measured.
class HostileThread {
public:
    // Makes the hostile user and what it sends before the measured run begins.
    HostileThread(const OwnGateway& gateway, const QByteArray& token, const QString& email, const std::vector<QByteArray>& writers,
                  const std::vector<QByteArray>& heavy) {
        m_home.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_home,
            [this, &gateway, &token, &email, &writers, &heavy] { m_user = std::make_unique<HostileUser>(gateway, token, email, writers, heavy); },
            Qt::BlockingQueuedConnection);
    }
    ~HostileThread() {
        m_thread.quit();
        m_thread.wait();
    }
    // Starts every attack without waiting for it: the ordinary clients' answers keep being read.
    void start() {
        QMetaObject::invokeMethod(&m_home, [this] { m_user->start(); }, Qt::QueuedConnection);
    }
    // Stops every attack and returns the hostile user's answers.
    QString stop() {
        QString summary;
        QMetaObject::invokeMethod(
            &m_home,
            [this, &summary] {
                m_user->stop();
                summary = m_user->summary();
                m_user.reset();
            },
            Qt::BlockingQueuedConnection);
        return summary;
    }

private:
    QThread m_thread;
    QObject m_home;
    std::unique_ptr<HostileUser> m_user;  // made, run and destroyed on m_thread
};

// The slow writers' accounts (super admins) and the long note their writes scan, made for the run; and, for
// the softphone tokens the ordinary clients ask for, the demo agent's telephony credential on each of
// their profiles. Returns the writers' tokens.
std::vector<QByteArray> makeSlowWriters(zelmo::gateway::PgConnection& owner, const OwnGateway& gateway) {
    owner.exec(QStringLiteral(
                   "insert into auth.users (id, email, encrypted_password, email_confirmed_at) "
                   "select gen_random_uuid(), 'writer-' || g || '@bench.zelmo.local', 'x', now() from generate_series(1, %1) g "
                   "where not exists (select from auth.users where email = 'writer-' || g || '@bench.zelmo.local');"
                   "insert into public.profiles (id, full_name, email, role) select id, 'Writer ' || email, email, 'super_admin' "
                   "from auth.users where email like 'writer-%@bench.zelmo.local' on conflict (id) do nothing;"
                   "insert into public.contacts (full_name, custom_fields) select 'Slow writes bench', "
                   "jsonb_build_object('note', repeat('a', %2)) where not exists "
                   "(select from public.contacts where full_name = 'Slow writes bench');"
                   "update public.profiles set telnyx_credential_id = (select telnyx_credential_id from public.profiles "
                   "where email = 'agent@zelmo.local') where email like 'load-%@bench.zelmo.local' and role = 'agent'")
                   .arg(kSlowWriters)
                   .arg(kLongNoteChars));
    std::vector<QByteArray> tokens;
    const QStringList ids =
        owner.exec(QStringLiteral("select string_agg(id::text, ',') from auth.users where email like 'writer-%@bench.zelmo.local'"))
            .text(0, 0)
            .split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& id : ids) {
        tokens.push_back(gateway.token(id));
    }
    return tokens;
}

// The heavy super admins, the contacts their embeds read and the folder they list, made for the run when an
// attack of theirs is chosen. Returns the admins' tokens.
std::vector<QByteArray> makeHeavyAdmins(zelmo::gateway::PgConnection& owner, const OwnGateway& gateway) {
    const QStringList attacks = chosenAttacks();
    if (!attacks.contains(QLatin1String("memory-after-embeds")) && !attacks.contains(QLatin1String("many-users-heavy"))) {
        return {};
    }
    owner.exec(QStringLiteral(
                   "insert into auth.users (id, email, encrypted_password, email_confirmed_at) "
                   "select gen_random_uuid(), 'heavy-' || g || '@bench.zelmo.local', 'x', now() from generate_series(1, %1) g "
                   "where not exists (select from auth.users where email = 'heavy-' || g || '@bench.zelmo.local');"
                   "insert into public.profiles (id, full_name, email, role) select id, 'Heavy ' || email, email, 'super_admin' "
                   "from auth.users where email like 'heavy-%@bench.zelmo.local' on conflict (id) do nothing;"
                   "insert into public.contacts (full_name, custom_fields) select 'Embed bench', jsonb_build_object('note', repeat('n', %3)) "
                   "from generate_series(1, %2) where not exists (select from public.contacts where full_name = 'Embed bench');"
                   "insert into public.call_logs (contact_id, status, notes) select c.id, 'completed', 'embed bench call' "
                   "from public.contacts c, generate_series(1, %4) where c.full_name = 'Embed bench' "
                   "and not exists (select from public.call_logs where notes = 'embed bench call');"
                   "insert into storage.objects (bucket_id, name, owner, metadata) select 'email-attachments', 'heavy-bench/' || g || '.txt', "
                   "(select id from auth.users where email = 'heavy-1@bench.zelmo.local'), '{\"size\": 1}' "
                   "from generate_series(1, %5) g where not exists (select from storage.objects where name = 'heavy-bench/1.txt')")
                   .arg(kHeavyAdmins)
                   .arg(kEmbedContacts)
                   .arg(kEmbedNoteChars)
                   .arg(kEmbedCallsPerContact)
                   .arg(kHugeFolderObjects));
    std::vector<QByteArray> tokens;
    const QStringList ids =
        owner.exec(QStringLiteral("select string_agg(id::text, ',') from auth.users where email like 'heavy-%@bench.zelmo.local'"))
            .text(0, 0)
            .split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& id : ids) {
        tokens.push_back(gateway.token(id));
    }
    return tokens;
}

void BM_OrdinaryClientsBesideAHostileUser(benchmark::State& state) {
    const QString ownerDb = qEnvironmentVariable("ZELMO_BACKEND_DB");
    zelmo::gateway::PgConnection owner(ownerDb.toUtf8());
    try {
        owner.open();
    } catch (const zelmo::gateway::DbError&) {
        state.SkipWithError("backend not running (ZELMO_BACKEND_DB)");
        return;
    }
    // The clients' and the hostile user's accounts (the last one, an admin), made for the run.
    owner.exec(QStringLiteral(
        "insert into auth.users (id, email, encrypted_password, email_confirmed_at) "
        "select gen_random_uuid(), 'load-' || g || '@bench.zelmo.local', 'x', now() from generate_series(0, %1) g "
        "where not exists (select from auth.users where email = 'load-' || g || '@bench.zelmo.local');"
        "insert into public.profiles (id, full_name, email, role) "
        "select id, 'Load ' || email, email, case when email = 'load-%1@bench.zelmo.local' then 'admin' else 'agent' end "
        "from auth.users where email like 'load-%@bench.zelmo.local' on conflict (id) do nothing;"
        "update auth.users set encrypted_password = crypt('%2', gen_salt('bf', 10)) "
        "where email in ('load-%1@bench.zelmo.local', 'load-0@bench.zelmo.local')")
                  .arg(kClients)
                  .arg(QLatin1String(kHostilePassword)));
    const QStringList ids =
        owner.exec(QStringLiteral("select string_agg(id::text, ',' order by split_part(split_part(email, '-', 2), '@', 1)::int) "
                                  "from auth.users where email like 'load-%@bench.zelmo.local'"))
            .text(0, 0)
            .split(QLatin1Char(','));
    OwnGateway gateway;
    QString db = ownerDb;
    db.replace(QStringLiteral("user=zelmo"), QStringLiteral("user=authenticator"));
    if (ids.size() != kClients + 1 || !gateway.start(db)) {
        state.SkipWithError("could not make the accounts or start the gateway");
        return;
    }
    // Each client's token is of an open session, which the auth service looks up.
    const QStringList sessions =
        owner.exec(QStringLiteral("with opened as (insert into auth.sessions (user_id) select id from auth.users "
                                  "where email like 'load-%@bench.zelmo.local' returning id, user_id) "
                                  "select string_agg(o.id::text, ',' order by split_part(split_part(u.email, '-', 2), '@', 1)::int) "
                                  "from opened o join auth.users u on u.id = o.user_id"))
            .text(0, 0)
            .split(QLatin1Char(','));
    std::vector<QByteArray> tokens;
    for (int i = 0; i < kClients; ++i) {
        tokens.push_back(gateway.token(ids[i], sessions.value(i)));
    }
    const std::vector<QByteArray> writers = makeSlowWriters(owner, gateway);
    const std::vector<QByteArray> heavy = makeHeavyAdmins(owner, gateway);
    for (auto _ : state) {
        const double startMb = gateway.residentMb();
        Latencies clean = runOrdinary(gateway, tokens, [] {});
        zelmo::testing::pumpUntil([] { return false; }, 3000);
        const double beforeMb = gateway.residentMb();
        HostileThread hostile(gateway, gateway.token(ids[kClients]), QStringLiteral("load-%1@bench.zelmo.local").arg(kClients), writers,
                              heavy);
        Latencies attacked = runOrdinary(gateway, tokens, [&hostile] { hostile.start(); });
        const double duringMb = gateway.residentMb();
        const QString hostileSummary = hostile.stop();
        zelmo::testing::pumpUntil([] { return false; }, 5000);
        const double afterMb = gateway.residentMb();
        zelmo::testing::pumpUntil([] { return false; }, 55000);
        const double minuteAfterMb = gateway.residentMb();
        state.SetIterationTime(2.0 * kRunMs / 1000.0);
        state.counters["clean_median_ms"] = clean.percentile(0.5);
        state.counters["clean_p99_ms"] = clean.percentile(0.99);
        state.counters["clean_errors"] = clean.failed;
        state.counters["clean_requests"] = double(clean.ms.size());
        state.counters["hostile_median_ms"] = attacked.percentile(0.5);
        state.counters["hostile_p99_ms"] = attacked.percentile(0.99);
        state.counters["hostile_errors"] = attacked.failed;
        state.counters["hostile_requests"] = double(attacked.ms.size());
        state.counters["rss_start_mb"] = startMb;
        state.counters["rss_before_attack_mb"] = beforeMb;
        state.counters["rss_during_attack_mb"] = duringMb;
        state.counters["rss_after_attack_mb"] = afterMb;
        state.counters["rss_minute_after_attack_mb"] = minuteAfterMb;
        const std::pair<const char*, Latencies*> runs[] = {{"clean", &clean}, {"beside the hostile user", &attacked}};
        for (const auto& [name, run] : runs) {
            std::printf("ordinary clients, %s: median %.1f ms, p99 %.1f ms, %zu answered, %d failed%s\n", name,
                        run->percentile(0.5), run->percentile(0.99), run->ms.size(), run->failed, qPrintable(run->failureText()));
            std::printf("  p99 by service (ms):%s\n", qPrintable(run->serviceText()));
            std::printf("  p99 by tenth of the run (ms):%s\n", qPrintable(run->windowText()));
        }
        std::printf("gateway resident memory: %.1f MB at start, %.1f before the attack, %.1f during, %.1f after, %.1f a minute after\n",
                    startMb, beforeMb, duringMb, afterMb, minuteAfterMb);
        std::printf("hostile user's answers (status:count): %s\n", qPrintable(hostileSummary));
        if (clean.failed + attacked.failed > 0) {
            state.SkipWithError("an ordinary client's request failed");
        }
    }
    try {
        // What the run stored: left behind, it would make every later run's listings slower than this one's.
        owner.exec(QStringLiteral("delete from storage.objects where owner in (select id from auth.users "
                                  "where email like 'load-%@bench.zelmo.local')"));
        owner.exec(QStringLiteral("delete from public.profiles where email like 'load-%@bench.zelmo.local';"
                                  "delete from auth.users where email like 'load-%@bench.zelmo.local'"));
        owner.exec(QStringLiteral("delete from storage.objects where name like 'heavy-bench/%';"
                                  "delete from public.call_logs where notes = 'embed bench call';"
                                  "delete from public.contacts where full_name = 'Embed bench';"
                                  "delete from public.profiles where email like 'heavy-%@bench.zelmo.local';"
                                  "delete from auth.users where email like 'heavy-%@bench.zelmo.local'"));
        owner.exec(QStringLiteral("delete from public.contacts where full_name = 'Slow writes bench';"
                                  "delete from public.profiles where email like 'writer-%@bench.zelmo.local';"
                                  "delete from auth.users where email like 'writer-%@bench.zelmo.local'"));
    } catch (const zelmo::gateway::DbError& error) {
        std::fprintf(stderr, "hostile_user_bench: the run's accounts stay: %s\n", qPrintable(error.message()));
    }
}
BENCHMARK(BM_OrdinaryClientsBesideAHostileUser)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
