/*
 * Builds the surroundings a page needs in a test and drives the page from outside. The constructor
 * sets up the transport and the client; a test then calls startContainer before signing anybody
 * in, and startRouter as well before open, which dereferences both. Requests made through the
 * client end up in the transport's list, where sent and lastQuery look them up. One manual clock
 * serves the UI, the app, a signed-in client and held requests, so moving it moves them together.
 */
#include "screen_fixture.h"

#include "features/auth/application/session_controller.h"
#include "shared/providers/app_clock_provider.h"
#include "shared/providers/database_revision_provider.h"
#include "shared/providers/supabase_client_provider.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/providers/value_notifier.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/stat_card.h"
#include "shared/widgets/stat_card_row.h"

#include "routing/route.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace zelmo::test {
namespace {

// Who the test has signed in; the app's own profile provider follows it.
const state::NotifierProvider<ValueNotifier<std::optional<Profile>>> signedInProfileProvider{
    "testSignedInProfile", ValueNotifier<std::optional<Profile>>::starting(std::nullopt), state::global};

// The non-empty texts of the widgets of type W that `widget` shows.
template <class W>
QStringList visibleTexts(const QWidget* widget) {
    QStringList texts;
    for (const W* child : widget->findChildren<W*>()) {
        // Visibility is judged relative to `widget`, so texts count even while the window itself
        // is not shown; a child hidden by itself or by a parent below `widget` is left out.
        if (child->isVisibleTo(widget) && !child->text().isEmpty()) {
            texts.append(child->text());
        }
    }
    return texts;
}

}  // namespace

ScreenFixture::ScreenFixture(const QString& ownId)
    : transport(std::make_shared<supabase::test::FakeTransport>()), m_ownId(ownId) {
    // The time is set before the stored session is made, because storedSession takes this clock.
    clock.setNow(QDateTime(QDate(2026, 3, 5), QTime(15, 0), Qt::UTC));
    const bool signedIn = !ownId.isEmpty();
    client = std::make_unique<supabase::SupabaseClient>(
        QUrl(QStringLiteral("http://backend.test")), QStringLiteral("key"),
        supabase::ClientOptions{.autoRefreshToken = false,
                                .sessionStore = signedIn ? supabase::test::storedSession(ownId, clock) : nullptr,
                                .clock = signedIn ? &clock : nullptr,
                                .transport = transport});
    if (signedIn) {
        zelmo::testing::await(client->auth().initialize());
    }
}

// The page may still use the container and router it was opened with, and both are destroyed as
// members once this body ends, so the page has to go first.
ScreenFixture::~ScreenFixture() { closeScreen(); }

void ScreenFixture::startContainer(std::vector<state::Override> overrides) {
    std::vector<state::Override> all{
        state::overrideWithValue(supabaseClientProvider, client.get()),
        state::overrideWithValue(uiClockProvider, static_cast<Clock*>(&clock)),
        state::overrideWithValue(appClockProvider, static_cast<Clock*>(&clock)),
        state::overrideWithValue(databaseRevisionProvider, 0),
        state::overrideWith(currentProfileProvider,
                            [](state::Ref& ref) {
                                // Watching, rather than reading once, is what lets a later signIn
                                // reach a page that is already open.
                                std::optional<Profile> profile = ref.watch(signedInProfileProvider);
                                ref.identifyAs(profile ? profile->id() : QString());
                                return profile;
                            }),
    };
    all.insert(all.end(), std::make_move_iterator(overrides.begin()), std::make_move_iterator(overrides.end()));
    container = std::make_unique<state::ProviderContainer>(std::move(all));
}

void ScreenFixture::startRouter(const QStringList& paths, const QString& initialLocation) {
    std::vector<routing::RouteNode> pages;
    for (const QString& path : paths) {
        pages.push_back(routing::Route{path, [](const routing::RouteState&) -> QWidget* { return new QWidget; }});
    }
    router = std::make_unique<routing::Router>(std::move(pages),
                                               routing::RouterOptions{.initialLocation = initialLocation});
}

void ScreenFixture::signIn(std::optional<AppRole> role, const QString& id) {
    // An empty `id` falls back to the fixture's own, which is itself empty when the fixture was
    // built without one; no role stores nullopt, which means signed out.
    container->notifier(signedInProfileProvider)
        .set(role ? std::optional(profile(id.isEmpty() ? m_ownId : id, QStringLiteral("Dana Demo"), *role))
                  : std::nullopt);
    settle();
}

void ScreenFixture::signInAs(const Profile& profile) {
    container->notifier(signedInProfileProvider).set(profile);
    settle();
}

Profile ScreenFixture::profile(const QString& id, const QString& name, AppRole role) {
    Profile::Fields fields;
    fields.id = id;
    fields.fullName = name;
    fields.role = role;
    return Profile(fields);
}

void ScreenFixture::show(QWidget* page, int width, int height) {
    delete m_shown;
    m_shown = page;
    if (!window->layout()) {
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
    }
    window->layout()->addWidget(page);
    resizeWindow(width, height);
}

void ScreenFixture::closeScreen() {
    delete m_shown;
    // Cleared so that the destructor, which closes the screen again, does not delete the page
    // twice.
    m_shown = nullptr;
    settle();
}

bool ScreenFixture::waitFor(const std::function<bool()>& done, int timeoutMs) {
    return zelmo::testing::pumpUntil(done, timeoutMs);
}

std::vector<supabase::HttpRequest> ScreenFixture::sent(const QString& pathEnd, const QByteArray& method) const {
    std::vector<supabase::HttpRequest> matching;
    for (const supabase::HttpRequest& request : transport->requests) {
        // Matches the end of the path without its query: "/call_logs" finds /rest/v1/call_logs,
        // while "logs" would also find sms_logs.
        if (request.url.path().endsWith(pathEnd) && (method.isEmpty() || request.method == method)) {
            matching.push_back(request);
        }
    }
    return matching;
}

QString ScreenFixture::lastQuery(const QString& pathEnd, const QByteArray& method) const {
    const std::vector<supabase::HttpRequest> requests = sent(pathEnd, method);
    return requests.empty() ? QString() : supabase::test::decodedQuery(requests.back());
}

Json ScreenFixture::bodyOf(const supabase::HttpRequest& request) { return Json::parse(request.body.toStdString()); }

void ScreenFixture::choose(AppDropdown* dropdown, int index) {
    dropdown->combo()->setCurrentIndex(index);
    // Setting the index from code does not emit activated, which Qt keeps for the user's own
    // choice; it comes second so that handlers find the new index in place.
    emit dropdown->combo()->activated(index);
    settle();
}

QStringList ScreenFixture::labelTexts(const QWidget* widget) { return visibleTexts<QLabel>(widget); }

QStringList ScreenFixture::buttonTexts(const QWidget* widget) { return visibleTexts<QAbstractButton>(widget); }

QStringList ScreenFixture::statTexts(StatCardRow* row) {
    QStringList cards;
    for (const StatCard* card : row->findChildren<StatCard*>()) {
        QStringList parts;
        for (const QLabel* label : card->findChildren<QLabel*>()) {
            // Unlike labelTexts, this counts hidden labels too; a card with an empty caption gives
            // "LABEL|value" without a trailing bar.
            if (!label->text().isEmpty()) {
                parts.append(label->text());
            }
        }
        cards.append(parts.join(QLatin1Char('|')));
    }
    return cards;
}

void ScreenFixture::holdRequests() {
    transport->clock = &clock;
    transport->latency = std::chrono::seconds(10);
}

void ScreenFixture::releaseRequests() {
    // The delay is dropped first so that requests sent in reaction to the answers do not wait as
    // well. A request held at 15:00:00 is due at 15:00:10, which the advance reaches; the clock
    // stays ten seconds ahead afterwards.
    transport->latency = std::chrono::milliseconds(0);
    clock.advance(std::chrono::seconds(10));
    settle();
}

}  // namespace zelmo::test
