// What a database revision tick costs three heavy pages, against a local backend, offscreen:
//   backend/run start DIR; source DIR/env; live_data_repaint_bench
// - the client sheet on a day of 2,000 rows (seeded for the run as the database owner, removed after),
//   signed in as the demo super admin;
// - the leads page over 10,000 more leads (ListBenchBackend), signed in as the demo admin;
// - the e-mail templates page with the editor open and unsaved text in its subject, as the super admin.
// Each tick comes from a write elsewhere: an agent saving a contact. Per page: the widgets the
// ticks re-created (target 0: nothing on these pages changed) and, per tick, the time from the revision
// arriving to the last repaint it caused (the reload's read, the rows compared and what changed
// painted), as medians over the ticks.
#include "bench_app.h"
#include "bench_backend.h"
#include "bench_figures.h"
#include "bench_session.h"
#include "list_bench_backend.h"
#include "owner_sql.h"

#include "features/client_sheet/application/zelmo_selection_providers.h"
#include "features/client_sheet/presentation/zelmo_clients_screen.h"
#include "features/client_sheet/presentation/zelmo_grid.h"
#include "features/client_sheet/presentation/zelmo_grid_model.h"
#include "features/email/presentation/email_template_editor.h"
#include "features/email/presentation/email_templates_screen.h"
#include "features/leads/presentation/leads_screen.h"
#include "shared/providers/database_revision_provider.h"
#include "shared/providers/supabase_client_provider.h"

#include "routing/route.h"
#include "routing/router.h"
#include "state/override.h"
#include "state/provider_container.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace zelmo;
using namespace zelmo::bench;

constexpr const char* kProgram = "live_data_repaint_bench";
constexpr const char* kSuperAdmin = "super-admin@zelmo.local";
constexpr int kTicks = 9;
constexpr int kYear = 1998;
constexpr int kDayRows = 2000;
// A tick's work is over once nothing was painted for this long.
constexpr int kQuietMs = 600;

// The time of the latest paint of a widget inside the window.
class PaintClock : public QObject {
public:
    explicit PaintClock(QWidget& window) : m_window(window) { QApplication::instance()->installEventFilter(this); }
    ~PaintClock() override { QApplication::instance()->removeEventFilter(this); }

    std::optional<Steady::time_point> last;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            (watched == &m_window || m_window.isAncestorOf(static_cast<QWidget*>(watched)))) {
            last = Steady::now();
        }
        return false;
    }

private:
    QWidget& m_window;
};

// A contact saved again, as an agent elsewhere would: one database revision for every signed-in user.
void saveAContact(OwnerSql& sql) {
    sql.run(QStringLiteral("update public.contacts set updated_at = now() where id = (select id from public.contacts "
                           "order by id limit 1)"));
}

// The page in `window` through kTicks revision ticks.
void measure(const char* page, state::ProviderContainer& container, QWidget& window, OwnerSql& sql, BenchFigures& figures) {
    std::optional<Steady::time_point> tickAt;
    int revision = -1;
    const state::ProviderSubscription revisions = container.listen(
        databaseRevisionProvider,
        [&](const state::AsyncValue<int>& value) {
            if (value.hasValue() && value.value() != revision) {
                revision = value.value();
                tickAt = Steady::now();
            }
        },
        true);
    // A focused field's blinking cursor would repaint forever; what a tick repaints is the question.
    if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    PaintClock paints(window);
    // Until the revision channel has joined, a write makes no tick.
    for (int warmUp = 0; warmUp < 10 && revision <= 0; ++warmUp) {
        saveAContact(sql);
        frameUntil([&] { return revision > 0; }, 2000);
    }
    frameUntil([] { return false; }, kQuietMs);

    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::vector<QPointer<QWidget>> widgets;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        widgets.emplace_back(widget);
    }
    std::vector<double> repaints;
    int unpainted = 0;
    for (int tick = 0; tick < kTicks; ++tick) {
        tickAt.reset();
        paints.last.reset();
        saveAContact(sql);
        if (!frameUntil([&] { return tickAt.has_value(); }, 10000)) {
            std::fprintf(stderr, "%s: no revision tick arrived\n", kProgram);
            continue;
        }
        // Quiet once no paint followed the tick (or the last paint) for kQuietMs.
        frameUntil([&] { return msSince(paints.last.value_or(*tickAt)) > kQuietMs; }, 20000);
        if (paints.last && *paints.last > *tickAt) {
            repaints.push_back(std::chrono::duration<double, std::milli>(*paints.last - *tickAt).count());
        } else {
            ++unpainted;
        }
        // Revisions come at most every 250 ms; the next write makes a tick of its own.
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int recreated = 0;
    for (const QPointer<QWidget>& widget : widgets) {
        recreated += widget.isNull() ? 1 : 0;
    }
    std::printf("%-40s widgets %zu, re-created by %d ticks: %d; ticks that painted nothing: %d\n", page, widgets.size(), kTicks,
                recreated, unpainted);
    figures.add(std::string(page) + ": tick -> last repaint", repaints);
}

// A router whose pages are empty: these pages' links lead nowhere here.
routing::Router emptyPages(const char* at) {
    const auto page = [](const QString& path) {
        return routing::Route{path, [](const routing::RouteState&) -> QWidget* { return new QWidget; }};
    };
    return routing::Router({page(QStringLiteral("/")), page(QString::fromLatin1(at))},
                           routing::RouterOptions{.initialLocation = QString::fromLatin1(at)});
}

// A container whose own backend client is signed in as `email`; null when it could not sign in.
struct SignedIn {
    std::unique_ptr<supabase::SupabaseClient> client;
    std::unique_ptr<state::ProviderContainer> container;
};

std::optional<SignedIn> signedIn(const char* email) {
    SignedIn session;
    session.client = BenchBackend::client();
    session.container = std::make_unique<state::ProviderContainer>(
        std::vector<state::Override>{state::overrideWithValue(supabaseClientProvider, session.client.get())});
    if (!bench::signInAs(*session.container, QString::fromLatin1(email))) {
        return std::nullopt;
    }
    return session;
}

void removeSheetDay(OwnerSql& sql) { sql.run(QStringLiteral("delete from public.zelmo_years where year = %1").arg(kYear)); }

// A year, month and day of kDayRows rows, inserted past the change feed; the ids of the three.
std::tuple<QString, QString, QString> seedSheetDay(OwnerSql& sql) {
    removeSheetDay(sql);
    const QString year = sql.run(QStringLiteral("insert into public.zelmo_years (year) values (%1) returning id").arg(kYear));
    const QString month = sql.run(QStringLiteral("insert into public.zelmo_months (year_id, name, month_number, sort_order) "
                                                 "values ('%1', 'JANUARY', 1, 1) returning id")
                                      .arg(year));
    const QString day = sql.run(
        QStringLiteral("insert into public.zelmo_days (month_id, day_date) values ('%1', date '%2-01-05') returning id").arg(month).arg(kYear));
    sql.run(QStringLiteral("alter table public.zelmo_clients disable trigger realtime_capture"));
    sql.run(QStringLiteral("insert into public.zelmo_clients (day_id, last_name, first_name, primary_number, site, status, "
                           "note_a, sort_order) "
                           "select '%1', (array['Stone','Rivera','Okafor','Lind','Marsh'])[1 + g % 5], 'Client ' || g, "
                           "'(212) 555-' || lpad((g % 10000)::text, 4, '0'), 'Site ' || g % 7, "
                           "(array['BOOKED','CONFIRMED','CANCELLED'])[1 + g % 3], 'Prefers a late tour ' || g, g "
                           "from generate_series(1, %2) g")
                .arg(day)
                .arg(kDayRows));
    sql.run(QStringLiteral("alter table public.zelmo_clients enable trigger realtime_capture"));
    return {year, month, day};
}

bool clientSheet(OwnerSql& sql, BenchFigures& figures) {
    const auto [year, month, day] = seedSheetDay(sql);
    std::optional<SignedIn> session = signedIn(kSuperAdmin);
    if (!session) {
        std::fprintf(stderr, "%s: the super admin could not sign in\n", kProgram);
        return false;
    }
    state::ProviderContainer& container = *session->container;
    routing::Router router = emptyPages("/zelmo-clients");
    QWidget window;
    auto* screen = new ZelmoClientsScreen(container, router);
    showAlone(window, screen, QSize(1440, 900));
    container.notifier(selectedYearProvider).set(year);
    container.notifier(selectedMonthProvider).set(month);
    container.notifier(selectedDayProvider).set(day);
    const bool shown = frameUntil(
        [&] {
            auto* grid = screen->findChild<ZelmoGrid*>();
            return grid && grid->model()->rowCount() == kDayRows;
        },
        30000);
    if (!shown) {
        std::fprintf(stderr, "%s: the sheet never showed the day's %d rows\n", kProgram, kDayRows);
    } else {
        measure("client sheet, 2,000-row day", container, window, sql, figures);
    }
    removeSheetDay(sql);
    return shown;
}

bool leads(BenchFigures& figures) {
    ListBenchBackend backend(kProgram);
    if (!backend.start()) {
        return false;
    }
    routing::Router router = emptyPages("/leads");
    QWidget window;
    showAlone(window, new LeadsScreen(backend.container(), router), QSize(1440, 900));
    frameUntil([] { return false; }, 3000);  // the first page of leads read and shown
    OwnerSql sql(kProgram);
    measure("leads, 10,000 more leads", backend.container(), window, sql, figures);
    return true;
}

bool editorTicks(OwnerSql& sql, BenchFigures& figures) {
    std::optional<SignedIn> session = signedIn(kSuperAdmin);
    if (!session) {
        std::fprintf(stderr, "%s: the super admin could not sign in\n", kProgram);
        return false;
    }
    routing::Router router = emptyPages("/email-templates");
    QWidget window;
    auto* screen = new EmailTemplatesScreen(*session->container, router);
    showAlone(window, screen, QSize(1440, 900));
    QLineEdit* subject = nullptr;
    frameUntil(
        [&] {
            subject = screen->editor() ? screen->editor()->findChild<QLineEdit*>() : nullptr;
            return subject != nullptr;
        },
        20000);
    if (!subject) {
        std::fprintf(stderr, "%s: the template editor never opened\n", kProgram);
        return false;
    }
    const QPointer<QLineEdit> typedInto = subject;
    typedInto->end(false);
    typedInto->insert(QStringLiteral(" UNSAVED-EDIT"));
    measure("e-mail template editor open", *session->container, window, sql, figures);
    std::printf("%-40s unsaved text kept: %s\n", "",
                typedInto && typedInto->text().endsWith(QStringLiteral(" UNSAVED-EDIT")) ? "yes" : "no");
    return true;
}

bool templateEditor(OwnerSql& sql, BenchFigures& figures) {
    // The editor edits the template of a booking category; the run adds one and removes it after.
    const QString removeCategory = QStringLiteral("delete from public.booking_categories where name = 'Bench consultation'");
    sql.run(removeCategory);
    sql.run(QStringLiteral("insert into public.booking_categories (name, color, is_active, sort_order) "
                           "values ('Bench consultation', '#0F6CBD', true, 0)"));
    const bool measured = editorTicks(sql, figures);
    sql.run(removeCategory);
    return measured;
}

}  // namespace

int main(int argc, char** argv) {
    BenchApp app(argc, argv);
    OwnerSql sql(kProgram);
    if (!BenchBackend::available(kProgram) || !sql.ok()) {
        return 1;
    }
    BenchFigures figures;
    const bool ok = clientSheet(sql, figures) && leads(figures) && templateEditor(sql, figures);
    figures.print();
    return ok ? 0 : 1;
}
