// The gateway's REST read rate beside the database's own rate for the same work, in one run, against
// the running local backend (backend/run start DIR; source DIR/env; gateway_read_throughput_bench):
//   - the gateway: a call centre of 100 agents, each on one keep-alive connection, reading 50 contacts
//     (GET /rest/v1/contacts?select=*&limit=50, each request answered before the next is sent). The
//     agents are made for the run and removed after it; their tokens are signed with the backend's
//     key (its state folder, beside ZELMO_SECRETS_DIR), as its sign-in would sign them;
//   - the database: pgbench with 100 clients running the transaction the gateway runs for that request
//     (begin read only, an agent's role and claims, the same select, commit) as the gateway's own
//     database user, so the same row rules apply.
// Both run twice, alternating, so drift evens out; the figure is the gateway's rate as a share of the
// database's. Loopback only; every run lasts a fixed time. When agents see fewer than 50 contacts, the
// missing ones are added for the run and removed afterwards.
#include "auth/jwt.h"
#include "auth/key_store.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>
#include <vector>

namespace {

constexpr int kConnections = 100;
constexpr int kRows = 50;
constexpr int kSeconds = 10;
constexpr int kRounds = 2;
const QByteArray kSeedName = "Read throughput bench contact";
const QString kAgentEmails = QStringLiteral("read-%@bench.zelmo.local");

// One blocking keep-alive HTTP/1.1 connection to the gateway.
class Connection {
public:
    explicit Connection(quint16 port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int on = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~Connection() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Sends the request and returns the status of its answer (0: the connection failed), the body in `body`.
    int exchange(const QByteArray& request, QByteArray* body = nullptr) {
        if (m_fd < 0 || ::send(m_fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) != request.size()) {
            return 0;
        }
        for (;;) {
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end >= 0) {
                const QByteArray head = m_buffer.left(end).toLower();
                const qsizetype at = head.indexOf("content-length:");
                const qsizetype length =
                    at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
                if (m_buffer.size() >= end + 4 + length) {
                    const int status = m_buffer.mid(9, 3).toInt();
                    if (body) {
                        *body = m_buffer.mid(end + 4, length);
                    }
                    m_buffer.remove(0, end + 4 + length);
                    return status;
                }
            }
            char chunk[65536];
            const ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (got <= 0) {
                return 0;
            }
            m_buffer.append(chunk, got);
        }
    }

private:
    int m_fd = -1;
    QByteArray m_buffer;
};

struct Backend {
    quint16 port = 0;
    QByteArray anonKey;
    std::map<QString, QString> db;  // conninfo of the owner's connection, key by key
};

QString psql(const Backend& backend, const QString& sql) {
    QStringList conninfo;
    for (const auto& [key, value] : backend.db) {
        conninfo << key + QLatin1Char('=') + value;
    }
    QProcess process;
    process.start(QStringLiteral("psql"), {conninfo.join(QLatin1Char(' ')), QStringLiteral("-qtAX"),
                                           QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"), sql});
    process.waitForFinished(60000);
    if (process.exitCode() != 0) {
        std::fprintf(stderr, "psql: %s\n", process.readAllStandardError().constData());
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The run's agents (made when missing), one per gateway connection, as their access tokens.
std::vector<QByteArray> agentTokens(const Backend& backend) {
    psql(backend, QStringLiteral(
                      "insert into auth.users (id, email, encrypted_password, email_confirmed_at) "
                      "select gen_random_uuid(), 'read-' || g || '@bench.zelmo.local', 'x', now() from generate_series(1, %1) g "
                      "where not exists (select from auth.users where email = 'read-' || g || '@bench.zelmo.local');"
                      "insert into public.profiles (id, full_name, email, role) select id, 'Read ' || email, email, 'agent' "
                      "from auth.users where email like '%2' on conflict (id) do nothing")
                      .arg(kConnections)
                      .arg(kAgentEmails));
    const QStringList ids = psql(backend, QStringLiteral("select string_agg(id::text, ',') from auth.users where email like '%1'")
                                              .arg(kAgentEmails))
                                .split(QLatin1Char(','), Qt::SkipEmptyParts);
    // The backend's state folder holds its secrets folder and its signing key.
    const QString state = QFileInfo(qEnvironmentVariable("ZELMO_SECRETS_DIR")).absolutePath();
    if (ids.size() != kConnections || !QFile::exists(QDir(state).filePath(QStringLiteral("jwt_secret")))) {
        return {};
    }
    const zelmo::gateway::KeyStore keys(state);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    std::vector<QByteArray> tokens;
    for (const QString& id : ids) {
        const zelmo::Json claims{{"sub", id.toStdString()}, {"aud", "authenticated"}, {"role", "authenticated"}, {"iat", now},
                                 {"exp", now + 3600}, {"session_id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()}};
        tokens.push_back(zelmo::gateway::Jwt::sign(claims, keys.signingKey()));
    }
    return tokens;
}

// Requests answered per second by the gateway, each connection reading as its own agent, or -1 when a
// request failed.
double gatewayRate(const Backend& backend, const std::vector<QByteArray>& tokens) {
    std::atomic<long long> answered{0};
    std::atomic<bool> failed{false};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kSeconds);
    QElapsedTimer clock;
    clock.start();
    std::vector<std::thread> clients;
    for (int i = 0; i < kConnections; ++i) {
        const QByteArray request = "GET /rest/v1/contacts?select=*&limit=" + QByteArray::number(kRows) +
                                   " HTTP/1.1\r\nHost: bench\r\napikey: " + backend.anonKey +
                                   "\r\nAuthorization: Bearer " + tokens[size_t(i)] + "\r\n\r\n";
        clients.emplace_back([&, request] {
            Connection connection(backend.port);
            long long mine = 0;
            while (std::chrono::steady_clock::now() < deadline) {
                if (connection.exchange(request) != 200) {
                    failed = true;
                    break;
                }
                ++mine;
            }
            answered += mine;
        });
    }
    for (auto& client : clients) {
        client.join();
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    return failed ? -1 : double(answered) / seconds;
}

// Transactions per second of the same work straight to the database, or -1 when pgbench failed.
double databaseRate(const Backend& backend, const QString& script, const QByteArray& token, int clients) {
    const QByteArray claims = QByteArray::fromBase64(token.split('.').value(1), QByteArray::Base64UrlEncoding);
    const QJsonObject claimsObject = QJsonDocument::fromJson(claims).object();
    QStringList arguments{QStringLiteral("-n"), QStringLiteral("-M"), QStringLiteral("extended"),
                          QStringLiteral("-c"), QString::number(clients), QStringLiteral("-j"), QStringLiteral("4"),
                          QStringLiteral("-T"), QString::number(kSeconds), QStringLiteral("-f"), script,
                          QStringLiteral("-D"), QStringLiteral("claims=") + QString::fromUtf8(QJsonDocument(claimsObject).toJson(QJsonDocument::Compact)),
                          QStringLiteral("-D"), QStringLiteral("sub=") + claimsObject[QStringLiteral("sub")].toString(),
                          QStringLiteral("-h"), backend.db.at(QStringLiteral("host")),
                          QStringLiteral("-p"), backend.db.at(QStringLiteral("port")),
                          QStringLiteral("-U"), QStringLiteral("authenticator"),
                          QStringLiteral("-d"), backend.db.at(QStringLiteral("dbname"))};
    QProcess pgbench;
    pgbench.start(QStringLiteral("pgbench"), arguments);
    pgbench.waitForFinished((kSeconds + 60) * 1000);
    const QString output = QString::fromUtf8(pgbench.readAllStandardOutput());
    const auto match = QRegularExpression(QStringLiteral("tps = ([0-9.]+) \\(without initial connection time\\)")).match(output);
    if (pgbench.exitCode() != 0 || !match.hasMatch() || !output.contains(QLatin1String("number of failed transactions: 0"))) {
        std::fprintf(stderr, "pgbench: %s%s\n", qPrintable(output), pgbench.readAllStandardError().constData());
        return -1;
    }
    return match.captured(1).toDouble();
}

// The transaction the gateway runs for the read: its select lists every column of the table in order.
QString pgbenchScript(const Backend& backend) {
    const QString columns = psql(backend, QStringLiteral(
        "select string_agg(format('t0.%1$I as %1$I', attname), ', ' order by attnum) from pg_attribute "
        "where attrelid = 'public.contacts'::regclass and attnum > 0 and not attisdropped"));
    return QStringLiteral(
               "begin read only;\n"
               "select set_config('role', 'authenticated', true), set_config('request.jwt.claims', :claims, true), "
               "set_config('request.jwt.claim.sub', :sub, true), set_config('request.method', 'GET', true), "
               "set_config('request.path', '/contacts', true);\n"
               "select _r.n, coalesce(_r.a, '[]')::text, case when _r.n = 1 then (_r.a -> 0)::text end, _r.f from "
               "(select count(*) n, json_agg(_p0) a, false f from (select t0.* from \"public\".\"contacts\" t0 limit %1 "
               "offset 0) t0 cross join lateral (select %2) _p0) _r;\n"
               "commit;\n")
        .arg(kRows)
        .arg(columns);
}

}  // namespace

int main() {
    const QUrl url(qEnvironmentVariable("ZELMO_BACKEND_URL"));
    Backend backend;
    backend.port = quint16(url.port());
    backend.anonKey = qgetenv("ZELMO_BACKEND_ANON_KEY");
    for (const QString& pair : qEnvironmentVariable("ZELMO_BACKEND_DB").split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        backend.db[pair.section(QLatin1Char('='), 0, 0)] = pair.section(QLatin1Char('='), 1);
    }
    if (url.port() <= 0 || backend.anonKey.isEmpty() || !backend.db.count(QStringLiteral("host"))) {
        std::fprintf(stderr, "backend not running (source the env of backend/run start)\n");
        return 2;
    }
    const std::vector<QByteArray> tokens = agentTokens(backend);
    if (tokens.empty()) {
        std::fprintf(stderr, "cannot make the run's agents or read the backend's key (ZELMO_SECRETS_DIR)\n");
        return 2;
    }
    const QByteArray& token = tokens.front();
    const int existing = psql(backend, QStringLiteral("select count(*) from public.contacts where member_id is null")).toInt();
    const int added = std::max(0, kRows - existing);
    if (added > 0) {
        psql(backend, QStringLiteral("insert into public.contacts (full_name) select '%1 ' || g from generate_series(1, %2) g")
                          .arg(QString::fromUtf8(kSeedName))
                          .arg(added));
    }
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("read.sql"));
    QFile scriptFile(script);
    scriptFile.open(QIODevice::WriteOnly);
    scriptFile.write(pgbenchScript(backend).toUtf8());
    scriptFile.close();

    // The database takes as many clients as its free connection slots allow, up to the gateway's count.
    const int freeSlots = psql(backend, QStringLiteral(
        "select current_setting('max_connections')::int - current_setting('superuser_reserved_connections')::int "
        "- (select count(*) from pg_stat_activity where backend_type = 'client backend') - 2")).toInt();
    const int databaseClients = std::clamp(freeSlots, 1, kConnections);
    std::printf("50-row contacts read by agents, %d s per run: gateway %d agents on a connection each, pgbench %d clients\n",
                kSeconds, kConnections, databaseClients);
    double gatewaySum = 0;
    double databaseSum = 0;
    bool ok = true;
    for (int round = 1; round <= kRounds && ok; ++round) {
        const double gateway = gatewayRate(backend, tokens);
        const double database = databaseRate(backend, script, token, databaseClients);
        ok = gateway > 0 && database > 0;
        std::printf("round %d: gateway %.0f req/s, pgbench %.0f tps\n", round, gateway, database);
        gatewaySum += gateway;
        databaseSum += database;
    }
    if (added > 0) {
        psql(backend, QStringLiteral("delete from public.contacts where full_name like '%1 %'").arg(QString::fromUtf8(kSeedName)));
    }
    psql(backend, QStringLiteral("delete from public.profiles where email like '%1'; delete from auth.users where email like '%1'")
                      .arg(kAgentEmails));
    if (!ok) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    std::printf("gateway %.0f req/s vs pgbench %.0f tps: %.0f%% of the database's rate (goal >= 80%%)\n",
                gatewaySum / kRounds, databaseSum / kRounds, 100.0 * gatewaySum / databaseSum);
    return 0;
}
