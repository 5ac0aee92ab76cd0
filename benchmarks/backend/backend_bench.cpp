// Round trips through the local gateway: a simple select, a change reaching a realtime subscriber,
// 1,000 sequential single-row procedure calls; and a call's routing decision in the database.
// Reads ZELMO_BACKEND_* from the environment.
#include "bench_backend.h"
#include "owner_sql.h"
#include "run_benchmarks.h"

#include "testing/event_loop.h"

#include <base/json.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QUrl>
#include <QWebSocket>

#include <benchmark/benchmark.h>

#include <memory>

using zelmo::Json;

namespace {

using zelmo::bench::BenchBackend;
using zelmo::bench::OwnerSql;
using zelmo::testing::pumpUntil;

constexpr const char* kProgram = "backend_bench";
constexpr const char* kAgent = "agent@zelmo.local";

// A minimal keep-alive HTTP/1.1 client on one socket, signed in as the demo agent, so the figures
// measure the gateway rather than the client stack.
class Gateway {
public:
    // Connects and signs in. If the connection fails, token stays empty, which the benchmarks
    // check before they start timing.
    Gateway() : url(qEnvironmentVariable("ZELMO_BACKEND_URL")), key(qgetenv("ZELMO_BACKEND_ANON_KEY")) {
        const QUrl parsed(url);
        // The URL has to name its port, since QUrl::port() returns -1 when there is none.
        m_socket.connectToHost(parsed.host(), quint16(parsed.port()));
        if (!m_socket.waitForConnected(5000)) {
            return;
        }
        // Turns off Nagle's algorithm, so a small request is not held back waiting for an
        // acknowledgement and the delay does not end up in the figures.
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        const Json body{{"email", kAgent}, {"password", BenchBackend::password(QString::fromLatin1(kAgent)).toStdString()}};
        // token is still empty at this point, so send() leaves out the Authorization header for
        // the sign-in itself.
        const QByteArray reply = post("/auth/v1/token?grant_type=password", body.dump());
        token = QByteArray::fromStdString(Json::parse(reply.begin(), reply.end()).value("access_token", std::string()));
    }
    // Writes one request and blocks until its whole response has arrived, so requests never
    // overlap on the socket. Returns the body whatever the HTTP status is, or an empty array when
    // no data comes for 5 seconds. The response has to state its Content-Length, as that is the
    // only way the end of the body is found.
    QByteArray send(const QByteArray& method, const QByteArray& path, const std::string& body = {}) {
        QByteArray request = method + ' ' + path + " HTTP/1.1\r\nHost: bench\r\napikey: " + key +
                             "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(qsizetype(body.size())) + "\r\n";
        if (!token.isEmpty()) {
            request += "Authorization: Bearer " + token + "\r\n";
        }
        request += "\r\n" + QByteArray::fromStdString(body);
        m_socket.write(request);
        QByteArray response;
        qsizetype headerEnd = -1;
        qsizetype length = 0;
        // The 4 is the blank line "\r\n\r\n" after the headers. With headerEnd at 120 and a length
        // of 45, reading goes on until 169 bytes are there.
        while (headerEnd < 0 || response.size() < headerEnd + 4 + length) {
            if (!m_socket.waitForReadyRead(5000)) {
                return {};
            }
            response += m_socket.readAll();
            // Once the end of the headers is found the first test fails, so the length is read
            // only once even if the body comes in several pieces.
            if (headerEnd < 0 && (headerEnd = response.indexOf("\r\n\r\n")) >= 0) {
                // Header names are case-insensitive, hence the lower-cased copy; offsets in it
                // also hold for response. "content-length:" is 15 characters long, which is the 15
                // skipped below.
                const qsizetype at = response.toLower().indexOf("content-length:");
                length = at < 0 ? 0 : response.mid(at + 15, response.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
            }
        }
        return response.mid(headerEnd + 4);
    }
    QByteArray post(const QByteArray& path, const std::string& body) { return send("POST", path, body); }

    QString url;
    QByteArray key;
    QByteArray token;

private:
    QTcpSocket m_socket;
};

// Built on the first call, which each benchmark makes before its timed loop, so connecting and
// signing in are not measured. Later benchmarks reuse the same socket and token.
Gateway& gateway() {
    static Gateway instance;
    return instance;
}

void BM_SelectRoundTrip(benchmark::State& state) {
    if (gateway().token.isEmpty()) {
        state.SkipWithError("backend not running");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(gateway().send("GET", "/rest/v1/feature_permissions?select=role,route_path,enabled&limit=5"));
    }
}
// Wall-clock time, because the thread spends a round trip waiting on the socket and CPU time would
// leave that out.
BENCHMARK(BM_SelectRoundTrip)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// Subscribes to updates of one table over a WebSocket, then times each update from the SQL
// statement until its message is received. The update goes straight to the database, so the figure
// holds the commit and the delivery but no REST request.
void BM_RealtimeDelivery(benchmark::State& state) {
    if (gateway().token.isEmpty()) {
        state.SkipWithError("backend not running");
        return;
    }
    QWebSocket socket;
    int received = 0;
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString& text) {
        // Counts change messages only, and skips others such as the reply to the join. The match
        // needs the two keys side by side without spaces, so it depends on how the server writes
        // its JSON.
        received += text.contains(QLatin1String("\"postgres_changes\",\"payload\"")) ? 1 : 0;
    });
    QString wsUrl = gateway().url;
    wsUrl.replace(QLatin1String("http://"), QLatin1String("ws://"));
    socket.open(QUrl(wsUrl + QStringLiteral("/realtime/v1/websocket?vsn=1.0.0&apikey=") + QString::fromLatin1(gateway().key)));
    pumpUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; });
    const Json join{{"topic", "realtime:bench"}, {"event", "phx_join"}, {"ref", "1"}, {"join_ref", "1"},
                    {"payload", Json{{"config", Json{{"postgres_changes", Json::array({Json{{"event", "UPDATE"}, {"schema", "public"}, {"table", "feature_permissions"}}})}}},
                                     {"access_token", gateway().token.toStdString()}}}};
    socket.sendTextMessage(QString::fromStdString(join.dump()));
    // The condition is never true, so this just runs the event loop for 200 ms and gives the join
    // time to take effect before the first update.
    pumpUntil([] { return false; }, 200);
    OwnerSql db(kProgram);
    for (auto _ : state) {
        const int before = received;
        // Flipping the value makes every update a real change of the row.
        db.run(QStringLiteral("update feature_permissions set enabled = not enabled where role = 'member' and route_path = '/reports'"));
        // Messages are handed over by the event loop, so it has to run while waiting. A change
        // that takes over 2 seconds ends the benchmark with an error.
        if (!pumpUntil([&] { return received > before; }, 2000)) {
            state.SkipWithError("change not delivered");
            break;
        }
    }
}
BENCHMARK(BM_RealtimeDelivery)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

void BM_ThousandRpcCalls(benchmark::State& state) {
    if (gateway().token.isEmpty()) {
        state.SkipWithError("backend not running");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            // Odd and even calls set different values, so each call changes the presence the one
            // before it left.
            gateway().post("/rest/v1/rpc/set_presence", i % 2 ? R"({"p_presence":"available"})" : R"({"p_presence":"busy"})");
        }
    }
}
// One iteration is the whole batch of 1,000 calls: a figure of 800 ms means 0.8 ms a call.
BENCHMARK(BM_ThousandRpcCalls)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly();

// One routing decision as the inbound call path asks for it: a prepared statement on a connection kept
// open, an hour apart each time so weekdays, a night shift across midnight, the weekend and a holiday
// all come up. Straight to the database: the gateway is not on this path. Target (median): < 0.3 ms.
void BM_RoutingDecision(benchmark::State& state) {
    OwnerSql owner(kProgram);
    if (!owner.ok()) {
        state.SkipWithError("no database");
        return;
    }
    // Creates a group with up to two members, the oldest profiles, at priorities 1 and 2.
    // PostgreSQL runs the insert in m although the final select does not read it.
    const QString group = owner.run(QStringLiteral(
        "with g as (insert into ring_groups (name, is_active, ring_timeout) values ('Bench routing', true, 25) returning id), "
        "m as (insert into ring_group_members (ring_group_id, user_id, priority) "
        "      select g.id, p.id, row_number() over () from g, (select id from profiles order by created_at limit 2) p) "
        "select id from g"));
    const QString number = owner.run(QStringLiteral(
        "insert into phone_numbers (phone_number, timezone, routing_type, routing_target, after_hours_routing) "
        "values ('+16469990001', 'America/New_York', 'ring_group', '%1', 'voicemail') returning id").arg(group));
    // Days 0 and 6 are closed. Day 5 opens at 22:00 and closes at 06:00, past midnight; the others
    // run from 09:00 to 17:00. Both uses of %1 are filled by the one arg() call.
    owner.run(QStringLiteral(
        "insert into business_hours (phone_number_id, day_of_week, open_time, close_time, is_closed) "
        "select '%1', d, case when d = 5 then '22:00' else '09:00' end, case when d = 5 then '06:00' else '17:00' end, "
        "d in (0, 6) from generate_series(0, 6) d; "
        "insert into holidays (holiday_date, name, phone_number_id) values ('2026-12-25', 'Bench routing', '%1')").arg(number));

    PGconn* conn = PQconnectdb(qgetenv("ZELMO_BACKEND_DB").constData());
    // Parsed once here, so the loop times only executions. A failed connection needs no check of
    // its own, as the status is then not PGRES_COMMAND_OK and the benchmark is skipped below.
    PGresult* prepared = PQprepare(conn, "decide", "select * from internal.routing_destination($1::uuid, $2::timestamptz)", 2, nullptr);
    const bool ready = PQresultStatus(prepared) == PGRES_COMMAND_OK && !number.isEmpty();
    PQclear(prepared);
    if (!ready) {
        state.SkipWithError(PQerrorMessage(conn));
    } else {
        const QByteArray id = number.toUtf8();
        const QDateTime start(QDate(2026, 12, 1), QTime(0, 0), Qt::UTC);
        qint64 hour = 0;
        for (auto _ : state) {
            // Steps through 1,000 hours from 1 December 2026, 00:00 UTC, to 11 January 2027, 15:00
            // UTC, which takes in the holiday on 25 December. The ISO text of a UTC time ends in
            // Z, so the session's time zone does not matter.
            const QByteArray at = start.addSecs(3600 * (hour++ % 1000)).toString(Qt::ISODate).toUtf8();
            const char* values[] = {id.constData(), at.constData()};
            // With null lengths and formats, libpq reads the values as null-terminated text; id
            // and at must stay alive until the call returns.
            PGresult* result = PQexecPrepared(conn, "decide", 2, values, nullptr, nullptr, 0);
            if (PQntuples(result) != 1) {
                state.SkipWithError(PQresultErrorMessage(result));
            }
            PQclear(result);
        }
    }
    PQfinish(conn);
    // Reached after a skip in the preparation too, because the rows are inserted before it. The
    // holiday refers to the phone number, so it goes first.
    owner.run(QStringLiteral("delete from holidays where name = 'Bench routing'; delete from phone_numbers where id = '%1'; "
                             "delete from ring_groups where id = '%2'").arg(number, group));
}
// Matches the 1,000 hours above, so every repetition asks for the same set of times.
BENCHMARK(BM_RoutingDecision)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(1000)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv) {
    // The sockets and the event loop used by the benchmarks need an application object, so it
    // comes first.
    QCoreApplication app(argc, argv);
    if (!BenchBackend::available(kProgram)) {
        return 1;
    }
    return zelmo::bench::runBenchmarks(argc, argv);
}
