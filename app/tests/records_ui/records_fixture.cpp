#include "records_fixture.h"

#include "features/auth/application/session_controller.h"
#include "features/voicemail/application/voicemail_providers.h"
#include "platform/audio_player_client.h"
#include "shared/providers/app_clock_provider.h"
#include "shared/providers/audio_player_factory_provider.h"
#include "shared/providers/database_revision_provider.h"
#include "shared/providers/supabase_client_provider.h"
#include "shared/providers/ui_clock_provider.h"

#include "routing/route.h"
#include "state/override.h"
#include "testing/event_loop.h"

#include <QDir>
#include <QVBoxLayout>

namespace zelmo::test {

RecordsFixture::RecordsFixture() : transport(std::make_shared<supabase::test::FakeTransport>()) {
    engine::BinaryMessenger::link(app, platform);
    clock.setNow(QDateTime(QDate(2026, 3, 5), QTime(15, 0), Qt::UTC));
    transport->handler = [this](const supabase::HttpRequest& request) {
        for (const auto& [suffix, reply] : m_replies) {
            if (request.url.path().endsWith(suffix)) {
                return reply(request);
            }
        }
        return supabase::test::jsonReply(200, Json(nullptr));
    };
    client = std::make_unique<supabase::SupabaseClient>(
        QUrl(QStringLiteral("http://backend.test")), QStringLiteral("key"),
        supabase::ClientOptions{.autoRefreshToken = false, .sessionStore = nullptr, .clock = nullptr, .transport = transport});
    EXPECT_TRUE(audio.listen());
}

RecordsFixture::~RecordsFixture() {
    delete m_page;
    settle();
    container.reset();
    settle();
}

Profile RecordsFixture::profileOf(AppRole role) {
    Profile::Fields fields;
    fields.id = QStringLiteral("00000000-0000-4000-8000-0000000000") + role.wire().left(2);
    fields.fullName = QStringLiteral("Riley Reviewer");
    fields.email = QStringLiteral("riley@example.test");
    fields.role = role;
    return Profile(fields);
}

void RecordsFixture::start(AppRole role) {
    delete m_page;
    m_page = nullptr;
    settle();
    container.reset();
    const Profile profile = profileOf(role);
    VoicemailCacheOptions cache;
    cache.folder = TemporaryFolder(cacheDir.path());
    cache.clock = &Clock::system();
    container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        state::overrideWithValue(supabaseClientProvider, client.get()),
        state::overrideWithValue(uiClockProvider, static_cast<Clock*>(&clock)),
        state::overrideWithValue(appClockProvider, static_cast<Clock*>(&clock)),
        state::overrideWithValue(databaseRevisionProvider, 0),
        state::overrideWith(currentProfileProvider, [profile](state::Ref&) { return std::optional<Profile>(profile); }),
        state::overrideWithValue(audioPlayerFactoryProvider,
                                 AudioPlayerFactory([this] { return std::make_unique<AudioPlayerClient>(app); })),
        state::overrideWith(voicemailStreamProvider,
                            [this](state::Ref&, state::StreamSink<std::vector<Voicemail>> sink) { m_mailbox.emplace(sink); }),
        state::overrideWithValue(voicemailCacheOptionsProvider, cache),
    });
    auto page = [](const QString& path) {
        return routing::Route{path, [](const routing::RouteState&) -> QWidget* { return new QWidget; }};
    };
    router = std::make_unique<routing::Router>(
        std::vector<routing::RouteNode>{page(QStringLiteral("/recordings")), page(QStringLiteral("/voicemail"))},
        routing::RouterOptions{.initialLocation = QStringLiteral("/recordings")});
}

void RecordsFixture::place(QWidget* page, int width, int height) {
    delete m_page;
    m_page = page;
    if (!window->layout()) {
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
    }
    window->layout()->addWidget(page);
    resizeWindow(width, height);
}

bool RecordsFixture::waitFor(const std::function<bool()>& done, int timeoutMs) {
    return zelmo::testing::pumpUntil(done, timeoutMs);
}

void RecordsFixture::replyTo(const QString& pathSuffix, Reply reply) { m_replies[pathSuffix] = std::move(reply); }

void RecordsFixture::replyJson(const QString& pathSuffix, int status, const Json& body) {
    replyTo(pathSuffix, [status, body](const supabase::HttpRequest&) { return supabase::test::jsonReply(status, body); });
}

void RecordsFixture::deliver(std::vector<Voicemail> messages) {
    ASSERT_TRUE(m_mailbox) << "the voicemail page was not opened";
    m_mailbox->add(std::move(messages));
    settle();
}

void RecordsFixture::failStream(std::exception_ptr error) {
    ASSERT_TRUE(m_mailbox) << "the voicemail page was not opened";
    m_mailbox->addError(std::move(error));
    settle();
}

QStringList RecordsFixture::cachedFiles() const {
    return QDir(cacheDir.filePath(QStringLiteral("zelmo"))).entryList({QStringLiteral("voicemail_*")}, QDir::Files);
}

Voicemail voicemail(const QString& id, const QDateTime& createdAt, const std::function<void(Voicemail&)>& edit) {
    Voicemail message;
    message.id = id;
    message.fromNumber = QStringLiteral("+12125550142");
    message.createdAt = createdAt.toLocalTime();
    message.isRead = true;
    message.aiSummary = QStringLiteral("Caller asks about an appointment.");
    if (edit) {
        edit(message);
    }
    return message;
}

}  // namespace zelmo::test
