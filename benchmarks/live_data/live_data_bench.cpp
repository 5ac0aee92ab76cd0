// What live data costs while the user works, against a local backend, signed in as the demo super admin,
// offscreen, each page of the route table open in turn:
//   backend/run start DIR; source DIR/env; live_data_bench [--paths] [ROUTE...]
// - requests the app sends when the user's presence flips twice (busy, then available), the two presence
//   writes aside; target 0 on pages that show no presence, and no path read twice;
// - widgets of the page re-created by one database revision tick (a write elsewhere); target 0 outside
//   the rows that changed.
#include "bench_app.h"
#include "bench_backend.h"
#include "bench_figures.h"
#include "bench_session.h"
#include "owner_sql.h"

#include "features/auth/application/session_controller.h"
#include "shared/providers/supabase_client_provider.h"
#include "shell/router/app_router.h"

#include "base/clock.h"
#include "routing/router_view.h"
#include "state/override.h"
#include "state/provider_container.h"
#include "supabase/memory_session_store.h"
#include "supabase/network_transport.h"
#include "testing/await.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace zelmo;
using namespace zelmo::bench;

constexpr const char* kProgram = "live_data_bench";
constexpr const char* kSuperAdmin = "super-admin@zelmo.local";
// A page is settled once it sent nothing for this long.
constexpr int kQuietMs = 600;

const char* const kRoutes[] = {
    "/", "/attendance", "/contacts", "/calling", "/phone-numbers", "/leads", "/booking", "/email-templates",
    "/smtp-settings", "/sms", "/sms-templates", "/zelmo-clients", "/active-calls", "/call-history", "/recordings",
    "/voicemail", "/routing", "/sms-history", "/audit", "/reports", "/booking-categories", "/users",
    "/telnyx-settings", "/profile", "/member/dashboard", "/member/leads", "/member/subscription", "/member/bills",
    "/member/payment-history", "/admin/members", "/admin/subscription-plans", "/admin/subscriptions",
    "/admin/billing", "/admin/payment-submissions", "/admin/payment-settings", "/permissions", "/payroll/gate",
    "/payroll", "/my-payslips",
};

// The network, with every request the app sends counted.
class CountingTransport final : public supabase::HttpTransport {
public:
    QCoro::Task<supabase::HttpResponse> send(supabase::HttpRequest request) override {
        requests.push_back(request.method + ' ' + request.url.path().toUtf8());
        return m_network.send(std::move(request));
    }

    std::vector<QByteArray> requests;

private:
    supabase::NetworkTransport m_network{Clock::system()};
};

// Handles events until no request went out for kQuietMs.
void settleRequests(const CountingTransport& transport) {
    std::size_t seen = transport.requests.size();
    auto quietSince = Steady::now();
    frameUntil([&] {
        if (transport.requests.size() != seen) {
            seen = transport.requests.size();
            quietSince = Steady::now();
        }
        return msSince(quietSince) > kQuietMs;
    }, 20000);
}

}  // namespace

int main(int argc, char** argv) {
    BenchApp app(argc, argv);
    // With --paths, the requests a presence flip caused and the widgets a tick re-created are listed
    // under each page; routes given on the command line are measured instead of all.
    QStringList arguments = app.arguments().mid(1);
    const bool listPaths = arguments.removeAll(QStringLiteral("--paths")) > 0;
    if (!BenchBackend::available(kProgram)) {
        return 1;
    }
    OwnerSql sql(kProgram);
    if (!sql.ok()) {
        return 1;
    }
    int totalRequests = 0;
    int totalRecreated = 0;
    std::printf("%-28s %-28s %9s %9s\n", "route", "shown", "requests", "widgets");
    for (const char* route : kRoutes) {
        if (!arguments.isEmpty() && !arguments.contains(QString::fromLatin1(route))) {
            continue;
        }
        // Each page in an application of its own, so what earlier pages keep loaded is not counted.
        auto transport = std::make_shared<CountingTransport>();
        supabase::ClientOptions options;
        options.sessionStore = std::make_shared<supabase::MemorySessionStore>();
        options.transport = transport;
        supabase::SupabaseClient backend(QUrl(qEnvironmentVariable("ZELMO_BACKEND_URL")),
                                         qEnvironmentVariable("ZELMO_BACKEND_ANON_KEY"), options);
        state::ProviderContainer container({state::overrideWithValue(supabaseClientProvider, &backend)});
        if (!bench::signInAs(container, QString::fromLatin1(kSuperAdmin))) {
            std::fprintf(stderr, "%s: the super admin could not sign in\n", kProgram);
            return 1;
        }
        AppRouter router(container, Clock::system());
        QWidget window;
        showAlone(window, new routing::RouterView(router), QSize(1440, 900));
        router.go(QString::fromLatin1(route));
        settleRequests(*transport);
        // The page left goes as it would once control is back in the application's event loop (none
        // runs here), and with it whatever only it kept loaded.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settleRequests(*transport);

        const std::size_t before = transport->requests.size();
        for (const AgentPresence presence : {AgentPresence::busy, AgentPresence::available}) {
            zelmo::testing::await(container.notifier(sessionControllerProvider).setPresence(presence));
            settleRequests(*transport);
        }
        int requests = 0;
        for (std::size_t n = before; n < transport->requests.size(); ++n) {
            const QByteArray& sent = transport->requests[n];
            const bool presenceWrite = sent.endsWith("/rpc/set_presence");
            requests += presenceWrite ? 0 : 1;
            if (listPaths && !presenceWrite) {
                std::printf("    %s\n", sent.constData());
            }
        }

        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::vector<std::pair<QPointer<QWidget>, QByteArray>> widgets;
        for (QWidget* widget : window.findChildren<QWidget*>()) {
            widgets.emplace_back(widget, widget->metaObject()->className());
        }
        // A write elsewhere: every page's data loads again after the revision tick it causes.
        sql.run(QStringLiteral("update public.smtp_settings set updated_at = updated_at"));
        settleRequests(*transport);
        // Replaced widgets go once control is back in an event loop; none runs here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        int recreated = 0;
        for (const auto& [widget, className] : widgets) {
            recreated += widget.isNull() ? 1 : 0;
            if (listPaths && widget.isNull()) {
                std::printf("    re-created %s\n", className.constData());
            }
        }
        totalRequests += requests;
        totalRecreated += recreated;
        std::printf("%-28s %-28s %9d %9d\n", route, qPrintable(router.currentLocation().text()), requests, recreated);
        std::fflush(stdout);
    }
    std::printf("%-28s %-28s %9d %9d\n", "all", "", totalRequests, totalRecreated);
    return 0;
}
