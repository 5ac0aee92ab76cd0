#include "calls_ui_fixture.h"

#include "features/auth/application/session_controller.h"
#include "features/calls/application/active_calls_provider.h"
#include "features/users/application/users_provider.h"
#include "shared/providers/app_clock_provider.h"
#include "shared/providers/database_revision_provider.h"
#include "shared/providers/supabase_client_provider.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/providers/value_notifier.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/stat_card.h"
#include "shared/widgets/stat_card_row.h"

#include "core/errors/app_failure.h"
#include "routing/route.h"
#include "state/override.h"
#include "supabase/errors.h"
#include "supabase/memory_session_store.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>

namespace zelmo::test {
namespace {

// Who the tests have signed in; the app's own profile provider follows it.
const state::NotifierProvider<ValueNotifier<std::optional<Profile>>> signedInProfileProvider{
    "testSignedInProfile", ValueNotifier<std::optional<Profile>>::starting(std::nullopt)};

QCoro::Task<std::vector<Profile>> usersOf(const std::vector<Profile>* users, const bool* fail) {
    if (*fail) {
        throw AppFailure(QStringLiteral("Could not load the users."));
    }
    co_return *users;
}

Json timeOrNull(const std::optional<QDateTime>& time) {
    return time ? Json(time->toUTC().toString(Qt::ISODateWithMs).toStdString()) : Json(nullptr);
}

Json textOrNull(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(nullptr); }

Json nameOrNull(const std::optional<QString>& name, const char* key) {
    return name ? Json{{key, name->toStdString()}} : Json(nullptr);
}

}  // namespace

const QString CallsUiFixture::kOwnId = QStringLiteral("6f1e2d3c-0000-4000-8000-000000000001");
const QString CallsUiFixture::kOtherAgentId = QStringLiteral("6f1e2d3c-0000-4000-8000-000000000002");

Json CallRow::toJson() const {
    const bool inbound = direction == QLatin1String("inbound");
    return {{"id", id.toStdString()},
            {"direction", direction.toStdString()},
            {"from_number", inbound ? number.toStdString() : "+12125550111"},
            {"to_number", inbound ? "+12125550111" : number.toStdString()},
            {"status", status.toStdString()},
            {"started_at", timeOrNull(startedAt)},
            {"answered_at", timeOrNull(answeredAt)},
            {"ended_at", timeOrNull(endedAt)},
            {"duration_seconds", durationSeconds ? Json(*durationSeconds) : Json(nullptr)},
            {"talk_time_seconds", talkTimeSeconds ? Json(*talkTimeSeconds) : Json(nullptr)},
            {"is_recorded", isRecorded || recordingId.has_value()},
            {"recording_id", textOrNull(recordingId)},
            {"disposition", textOrNull(disposition)},
            {"contact", nameOrNull(contactName, "full_name")},
            {"agent", nameOrNull(agentName, "full_name")},
            {"bookings", nameOrNull(bookingReference, "reference")}};
}

CallLog CallRow::toCallLog(const QDateTime& now) const { return CallLog::fromMap(toJson(), now); }

CallsUiFixture::CallsUiFixture(const QString& initialLocation)
    : transport(std::make_shared<supabase::test::FakeTransport>()) {
    clock.setNow(QDateTime(QDate(2026, 3, 5), QTime(15, 0), Qt::UTC));
    transport->handler = [this](const supabase::HttpRequest& request) { return answer(request); };
    // A stored session, so the reviewer is signed in as far as the backend client knows.
    const qint64 expiresAt = clock.now().toSecsSinceEpoch() + 3600;
    const Json session{{"access_token", "access"}, {"token_type", "bearer"}, {"expires_in", 3600},
                       {"expires_at", expiresAt}, {"refresh_token", "refresh"},
                       {"user", {{"id", kOwnId.toStdString()}}}};
    client = std::make_unique<supabase::SupabaseClient>(
        QUrl(QStringLiteral("http://backend.test")), QStringLiteral("key"),
        supabase::ClientOptions{.autoRefreshToken = false,
                                .sessionStore = std::make_shared<supabase::MemorySessionStore>(
                                    QByteArray::fromStdString(session.dump())),
                                .clock = &clock,
                                .transport = transport});
    zelmo::testing::await(client->auth().initialize());
    container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        state::overrideWithValue(supabaseClientProvider, client.get()),
        state::overrideWithValue(uiClockProvider, static_cast<Clock*>(&clock)),
        state::overrideWithValue(appClockProvider, static_cast<Clock*>(&clock)),
        state::overrideWithValue(databaseRevisionProvider, 0),
        state::overrideWith(currentProfileProvider,
                            [](state::Ref& ref) { return ref.watch(signedInProfileProvider); }),
        state::overrideWith(usersProvider, [this](state::Ref&) { return usersOf(&users, &usersFail); }),
        state::overrideWith(activeCallsProvider,
                            [this](state::Ref&, state::StreamSink<std::vector<CallLog>> sink) {
                                liveSink = sink;
                                sink.add({});
                            }),
    });
    auto page = [](const QString& path) {
        return routing::Route{path, [](const routing::RouteState&) -> QWidget* { return new QWidget; }};
    };
    router = std::make_unique<routing::Router>(
        std::vector<routing::RouteNode>{page(QStringLiteral("/")), page(QStringLiteral("/call-history")),
                                        page(QStringLiteral("/active-calls")), page(QStringLiteral("/calling")),
                                        page(QStringLiteral("/sms"))},
        routing::RouterOptions{.initialLocation = initialLocation});
    signIn(AppRole::superAdmin);
}

CallsUiFixture::~CallsUiFixture() { closeScreen(); }

void CallsUiFixture::closeScreen() {
    delete screen;
    screen = nullptr;
    settle();
}

void CallsUiFixture::show(QWidget* next, int width, int height) {
    delete screen;
    screen = next;
    if (!window->layout()) {
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
    }
    window->layout()->addWidget(screen);
    resizeWindow(width, height);
}

Profile CallsUiFixture::profile(const QString& id, const QString& name, AppRole role) {
    Profile::Fields fields;
    fields.id = id;
    fields.fullName = name;
    fields.role = role;
    return Profile(fields);
}

void CallsUiFixture::choose(AppDropdown* dropdown, int index) {
    dropdown->combo()->setCurrentIndex(index);
    emit dropdown->combo()->activated(index);
    settle();
}

void CallsUiFixture::signIn(std::optional<AppRole> role, const QString& id) {
    container->notifier(signedInProfileProvider)
        .set(role ? std::optional(profile(id, QStringLiteral("Dana Demo"), *role)) : std::nullopt);
    settle();
}

void CallsUiFixture::pushLive(const std::vector<CallLog>& calls) {
    ASSERT_TRUE(liveSink.has_value());
    liveSink->add(calls);
    settle();
}

bool CallsUiFixture::waitFor(const std::function<bool()>& done) { return zelmo::testing::pumpUntil(done, 3000); }

std::vector<supabase::HttpRequest> CallsUiFixture::sent(const QString& pathEnd, const QByteArray& method) const {
    std::vector<supabase::HttpRequest> matching;
    for (const supabase::HttpRequest& request : transport->requests) {
        if (request.url.path().endsWith(pathEnd) && (method.isEmpty() || request.method == method)) {
            matching.push_back(request);
        }
    }
    return matching;
}

QString CallsUiFixture::lastQuery(const QString& pathEnd) const {
    const std::vector<supabase::HttpRequest> requests = sent(pathEnd);
    return requests.empty() ? QString() : supabase::test::decodedQuery(requests.back());
}

supabase::HttpResponse CallsUiFixture::answer(const supabase::HttpRequest& request) {
    const QString path = request.url.path();
    for (const QString& down : unreachable) {
        if (path.endsWith(down)) {
            throw supabase::NetworkError(QStringLiteral("connection refused"));
        }
    }
    for (const auto& [end, reply] : functionReplies) {
        if (path.endsWith(end)) {
            return reply;
        }
    }
    if (path.endsWith(QStringLiteral("/call_logs"))) {
        const QString query = supabase::test::decodedQuery(request);
        if (query.contains(QStringLiteral("status=in."))) {
            return supabase::test::jsonReply(200, liveRows);
        }
        if (!query.contains(QStringLiteral("contact:contacts"))) {
            return supabase::test::jsonReply(200, todayRows);
        }
        return supabase::test::jsonReply(200, historyRows);
    }
    if (path.endsWith(QStringLiteral("/conversation_ai_analysis")) && request.method == "GET") {
        return supabase::test::jsonReply(200, analysisRows);
    }
    return supabase::test::jsonReply(200, Json::object());
}

QStringList CallsUiFixture::statTexts(StatCardRow* row) {
    QStringList cards;
    for (const StatCard* card : row->findChildren<StatCard*>()) {
        QStringList parts;
        for (const QLabel* label : card->findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) {
                parts.append(label->text());
            }
        }
        cards.append(parts.join(QLatin1Char('|')));
    }
    return cards;
}

QStringList CallsUiFixture::textsIn(const QWidget* widget) {
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>()) {
        if (label->isVisibleTo(widget) && !label->text().isEmpty()) {
            texts.append(label->text());
        }
    }
    return texts;
}

}  // namespace zelmo::test
