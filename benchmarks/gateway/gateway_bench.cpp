// 200 concurrent edge-function calls of 200 users, each waiting 1 s on the provider, and one REST
// select issued while they wait. Reports the total time of the calls and the select's answer time. The gateway
// (functions and REST over the local backend's database, ZELMO_BACKEND_DB) and the slow provider run
// in this process; every call has its own connection.
#include "in_process_gateway.h"
#include "stub_provider.h"

#include "db/pg_connection.h"
#include "rest/rest_service.h"
#include "rest/schema_catalog.h"
#include "secrets/secret_store.h"

#include <testing/event_loop.h>

#include <QElapsedTimer>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace zelmo;
using namespace zelmo::gateway;
using namespace zelmo::gateway_testing;
using zelmo::testing::pumpUntil;

namespace {

constexpr int kCalls = 200;

// One HTTP/1.1 exchange on its own socket (as the signed-in user of `token`, if any); done once the
// whole answer (by Content-Length) is in.
class RawCall {
public:
    RawCall(const QUrl& base, const QByteArray& method, const QByteArray& path, const QByteArray& key, const QByteArray& body,
            const QByteArray& token = {}) {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { m_response += m_socket.readAll(); });
        const QByteArray authorization = token.isEmpty() ? QByteArray() : "Authorization: Bearer " + token + "\r\n";
        QObject::connect(&m_socket, &QTcpSocket::connected, [=, this] {
            m_socket.write(method + ' ' + path + " HTTP/1.1\r\nHost: bench\r\napikey: " + key + "\r\n" + authorization +
                           "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" +
                           body);
        });
        m_socket.connectToHost(base.host(), quint16(base.port()));
    }
    bool done() const {
        const qsizetype end = m_response.indexOf("\r\n\r\n");
        if (end < 0) {
            return false;
        }
        const qsizetype at = m_response.toLower().indexOf("content-length:");
        const qsizetype length = m_response.mid(at + 15, m_response.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
        return m_response.size() >= end + 4 + length;
    }
    bool ok() const { return m_response.startsWith("HTTP/1.1 200"); }

private:
    QTcpSocket m_socket;
    QByteArray m_response;
};

void BM_SlowProviderCallsBesideARestSelect(benchmark::State& state) {
    if (qEnvironmentVariableIsEmpty("ZELMO_BACKEND_DB")) {
        state.SkipWithError("backend not running (ZELMO_BACKEND_DB)");
        return;
    }
    InProcessGateway gateway(Clock::system());
    PgConnection db(qgetenv("ZELMO_BACKEND_DB"));
    db.open();
    SchemaCatalog catalog;
    catalog.load(db, QStringLiteral("public"));
    RestService rest(db, catalog, gateway.authenticator(), AnswerBounds{});
    gateway.server().addService(QStringLiteral("/rest/v1"), &rest);
    StubProvider provider;
    provider.setDelay(std::chrono::seconds(1));
    const SecretStore secrets(gateway.stateDir());
    ProviderHttpClient client(Clock::system(), secrets, provider.url(), {});
    gateway.functions().add(std::make_unique<ProviderEchoFunction>(client));
    const QByteArray key = gateway.anonKey();
    // Each call its own user's: one caller's calls beyond its share of the function lanes wait their turn.
    std::vector<QByteArray> tokens;
    for (int i = 0; i < kCalls; ++i) {
        tokens.push_back(gateway.userToken(QStringLiteral("bench-user-%1").arg(i)));
    }

    for (auto _ : state) {
        QElapsedTimer total;
        total.start();
        std::vector<std::unique_ptr<RawCall>> calls;
        for (int i = 0; i < kCalls; ++i) {
            calls.push_back(std::make_unique<RawCall>(gateway.url(), "POST", "/functions/v1/provider-echo", key,
                                                      "{\"tag\":\"call-" + QByteArray::number(i) + "\"}", tokens[size_t(i)]));
        }
        pumpUntil([&] { return provider.received().size() >= kCalls / 2; }, 5000);
        QElapsedTimer select;
        select.start();
        RawCall rest(gateway.url(), "GET", "/rest/v1/feature_permissions?select=role,route_path,enabled&limit=5", key, {});
        pumpUntil([&] { return rest.done(); }, 5000);
        const double selectMs = double(select.nsecsElapsed()) / 1e6;
        const bool allDone = pumpUntil([&] { return std::all_of(calls.begin(), calls.end(), [](const auto& c) { return c->done(); }); }, 10000);
        const double totalMs = double(total.nsecsElapsed()) / 1e6;
        state.SetIterationTime(totalMs / 1e3);
        const auto ok = std::count_if(calls.begin(), calls.end(), [](const auto& c) { return c->ok(); });
        state.counters["total_ms"] = totalMs;
        state.counters["rest_select_ms"] = selectMs;
        state.counters["calls_ok"] = double(ok);
        state.counters["provider_requests_seen"] = double(provider.received().size());
        if (!allDone || ok != kCalls || !rest.ok()) {
            state.SkipWithError("not every call answered 200");
        }
    }
}
BENCHMARK(BM_SlowProviderCallsBesideARestSelect)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace
