/*
 * Runs the application's window over a fake authentication repository and a fake transport, drives
 * it through sign-in, navigation and sign-out, and reads back what its widgets hold. `signedIn`
 * ties the two sides together: the transport handler and the badge overrides look at it when they
 * are called, so changing it changes the next answers without rebuilding anything. It is therefore
 * set before a sign-in begins and cleared only once the sign-in page is back. The waits need the
 * event loop pumped, so each action ends by settling it.
 */
#include "session_fixture.h"

#include "features/auth/application/session_controller.h"
#include "features/auth/data/auth_repository.h"
#include "shared/providers/app_clock_provider.h"
#include "shared/providers/database_revision_provider.h"
#include "shared/providers/supabase_client_provider.h"
#include "shared/providers/ui_clock_provider.h"
#include "shell/app_shell.h"
#include "shell/app_sidebar.h"
#include "shell/navigation_badges.h"
#include "shell/sidebar_badge.h"
#include "shell/sidebar_tile.h"

#include "routing/router.h"
#include "shell/router/route_guard.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>

namespace zelmo::test {

SessionFixture::SessionFixture()
    : auth(std::make_shared<FakeAuthRepository>(clock)),
      transport(std::make_shared<supabase::test::FakeTransport>()) {
    // Rows take their dates from this clock, so they are the same on each run: `rowsOf` dates its
    // rows 2026-03-04T15:00:00Z, one day earlier.
    clock.setNow(QDateTime(QDate(2026, 3, 5), QTime(15, 0), Qt::UTC));
    transport->handler = [this](const supabase::HttpRequest& request) { return answer(request); };
    client = std::make_unique<supabase::SupabaseClient>(
        QUrl(QStringLiteral("http://backend.test")), QStringLiteral("key"),
        supabase::ClientOptions{.autoRefreshToken = false, .sessionStore = nullptr, .clock = &clock, .transport = transport});
    // The overrides hold plain pointers to the client, the clock and `answers`. The header
    // declares those before `container`, so they are destroyed after it; keep that order.
    container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        state::overrideWithValue(supabaseClientProvider, client.get()),
        state::overrideWithValue(authRepositoryProvider, std::shared_ptr<AuthRepository>(auth)),
        state::overrideWithValue(uiClockProvider, static_cast<Clock*>(&clock)),
        state::overrideWithValue(appClockProvider, static_cast<Clock*>(&clock)),
        state::overrideWithValue(signedOutAnswersProvider, &answers),
        state::overrideWithValue(databaseRevisionProvider, 0),
        // The badges count once, when the sidebar first shows them, and again only on a change of
        // their table, as the application's do; here the tables never change.
        state::overrideWith(pendingBookingBadgeProvider,
                            [this](state::Ref&, state::StreamSink<int> sink) {
                                // With nobody signed in the optional is empty, and the count is 0.
                                sink.add(signedIn ? signedIn->pendingBookings : 0);
                            }),
        state::overrideWith(unreadSmsBadgeProvider,
                            [this](state::Ref&, state::StreamSink<int> sink) {
                                sink.add(signedIn ? signedIn->unreadMessages : 0);
                            }),
    });
    app = std::make_unique<MarlinVoxApp>(*container);
    app->resize(1280, 800);
    app->show();
    auth->publish(supabase::AuthChangeEvent::InitialSession);
    // An ASSERT cannot be used in a constructor, so a window that never reaches the sign-in page
    // is recorded as a failure and the test body still runs.
    EXPECT_TRUE(zelmo::testing::pumpUntil([&] { return location() == QStringLiteral("/login"); }))
        << location().toStdString();
}

// The window goes first because it was built on the container; settling then runs the deletions it
// left posted while the container still exists.
SessionFixture::~SessionFixture() {
    app.reset();
    settle();
    container.reset();
}

void SessionFixture::signIn(const DeskUser& user) {
    Json row{{"id", user.id.toStdString()},   {"full_name", user.name.toStdString()},
             {"email", user.id.toStdString()}, {"role", user.role.wire().toStdString()},
             {"presence", "offline"},          {"is_active", true}};
    auth->profiles[user.id] = Profile::fromMap(row);
    // Set before the sign-in starts, so that requests made on the way to the home page already get
    // this user's rows.
    signedIn = user;
    zelmo::testing::await(container->notifier(sessionControllerProvider).signIn(user.id, auth->password));
    const QString home = RouteGuard::homeFor(user.role);
    EXPECT_TRUE(zelmo::testing::pumpUntil([&] { return location() == home; })) << location().toStdString();
    settle();
}

void SessionFixture::signOut() {
    zelmo::testing::await(container->notifier(sessionControllerProvider).signOut());
    EXPECT_TRUE(zelmo::testing::pumpUntil([&] { return location() == QStringLiteral("/login"); }))
        << location().toStdString();
    // Requests sent while the sign-out is under way still get the user's rows; later ones get
    // empty arrays.
    signedIn.reset();
    settle();
}

void SessionFixture::go(const QString& path) {
    app->router().go(path);
    settle();
}

// Makes five passes and does not wait for timers due later. `processEvents` alone leaves deferred
// deletions pending, hence the explicit send, and a deletion may post further events for the next
// pass.
void SessionFixture::settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Searches the whole object tree without asking whether a widget is visible, so a page still
// awaiting deletion would add its texts too.
QStringList SessionFixture::shownTexts() const {
    QStringList texts;
    for (const QLabel* label : app->findChildren<QLabel*>()) {
        texts << label->text();
    }
    for (const QAbstractButton* button : app->findChildren<QAbstractButton*>()) {
        texts << button->text();
    }
    for (const QLineEdit* field : app->findChildren<QLineEdit*>()) {
        texts << field->text();
    }
    for (const QAbstractItemModel* model : app->findChildren<QAbstractItemModel*>()) {
        // Only top-level rows are read, as no parent index is given.
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                texts << model->data(model->index(row, column)).toString();
            }
        }
    }
    texts.removeAll(QString());
    return texts;
}

// A missing label can mean a zero count, a tile without a badge or no inline sidebar at all.
std::map<QString, int> SessionFixture::sidebarBadges() const {
    std::map<QString, int> counts;
    const auto* shell = app->findChild<AppShell*>();
    if (!shell || !shell->inlineSidebar()) {
        return counts;
    }
    for (const SidebarTile* tile : shell->inlineSidebar()->tiles()) {
        if (tile->badge() && tile->badge()->count() > 0) {
            counts[tile->item().label()] = tile->badge()->count();
        }
    }
    return counts;
}

supabase::HttpResponse SessionFixture::answer(const supabase::HttpRequest& request) const {
    // The last part of the path names the table: "/rest/v1/callbacks" gives "callbacks".
    const QString table = request.url.path().section(QLatin1Char('/'), -1);
    if (request.method == "HEAD") {
        return supabase::test::jsonReply(200, nullptr, {{"Content-Range", "*/0"}});
    }
    if (request.method == "GET" && request.url.path().startsWith(QLatin1String("/rest/v1/"))) {
        return supabase::test::jsonReply(200, rowsOf(table));
    }
    // Writes and other calls succeed with an empty array and change nothing that later reads
    // return.
    return supabase::test::jsonReply(200, Json::array());
}

Json SessionFixture::rowsOf(const QString& table) const {
    if (!signedIn) {
        return Json::array();
    }
    const std::string mark = signedIn->mark().toStdString();
    const std::string id = signedIn->id.toStdString();
    const std::string yesterday = clock.now().addDays(-1).toString(Qt::ISODate).toStdString();
    // A user without a callback falls through to the empty array at the end.
    if (table == QLatin1String("callbacks") && signedIn->hasCallback) {
        return Json::array({{{"id", "callback-" + id},
                             {"scheduled_for", yesterday},
                             {"notes", mark + " callback note"},
                             {"contact", {{"id", "contact-" + id}, {"full_name", mark + " callee"}, {"phone_primary", "+12125550101"}}}}});
    }
    if (table == QLatin1String("voicemails")) {
        return Json::array({{{"id", "voicemail-" + id},
                             {"from_number", "+12125550102"},
                             {"status", "new"},
                             {"created_at", yesterday},
                             {"transcription_text", mark + " message"},
                             {"contacts", {{"name", mark + " caller"}}}}});
    }
    if (table == QLatin1String("contacts")) {
        return Json::array({{{"id", "contact-" + id}, {"full_name", mark + " contact"}, {"phone_primary", "+12125550103"}}});
    }
    return Json::array();
}

}  // namespace zelmo::test
