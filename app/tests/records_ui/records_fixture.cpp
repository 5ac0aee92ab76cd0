/*
 * Connects the pages under test to replies, messages and audio that a test controls. HTTP requests
 * are answered from m_replies, audio players reach the fake plug-in over a linked pair of
 * messengers, and the mailbox stream hands its sink to m_mailbox. start() has to come before a
 * page is opened, because it builds the container holding the overrides; deliver() and
 * failStream() have to come after, because the sink exists only once the voicemail stream has been
 * started.
 */
#include "records_fixture.h"

#include "features/voicemail/application/voicemail_providers.h"
#include "platform/audio_player_client.h"
#include "shared/providers/audio_player_factory_provider.h"

#include <QDir>

namespace zelmo::test {

RecordsFixture::RecordsFixture() {
    engine::BinaryMessenger::link(app, platform);
    // Replies are looked up at each request, so a reply set in the middle of a test applies from
    // the next request on. The map is walked in key order and the first matching suffix wins, not
    // the longest.
    transport->handler = [this](const supabase::HttpRequest& request) {
        for (const auto& [suffix, reply] : m_replies) {
            if (request.url.path().endsWith(suffix)) {
                return reply(request);
            }
        }
        return supabase::test::jsonReply(200, Json(nullptr));
    };
    EXPECT_TRUE(audio.listen());
}

RecordsFixture::~RecordsFixture() {
    // The page goes before the container it was built on, and the last settle() runs while the
    // fixture's members still exist for any event that reaches them.
    closeScreen();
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
    closeScreen();
    container.reset();
    VoicemailCacheOptions cache;
    cache.folder = TemporaryFolder(cacheDir.path());
    cache.clock = &Clock::system();
    startContainer({
        state::overrideWithValue(audioPlayerFactoryProvider,
                                 AudioPlayerFactory([this] { return std::make_unique<AudioPlayerClient>(app); })),
        state::overrideWith(voicemailStreamProvider,
                            [this](state::Ref&, state::StreamSink<std::vector<Voicemail>> sink) { m_mailbox.emplace(sink); }),
        state::overrideWithValue(voicemailCacheOptionsProvider, cache),
    });
    startRouter({QStringLiteral("/recordings"), QStringLiteral("/voicemail")}, QStringLiteral("/recordings"));
    signInAs(profileOf(role));
}

void RecordsFixture::replyTo(const QString& pathSuffix, Reply reply) { m_replies[pathSuffix] = std::move(reply); }

void RecordsFixture::replyJson(const QString& pathSuffix, int status, const Json& body) {
    replyTo(pathSuffix, [status, body](const supabase::HttpRequest&) { return supabase::test::jsonReply(status, body); });
}

void RecordsFixture::deliver(std::vector<Voicemail> messages) {
    // A failed ASSERT leaves only this function; the calling test goes on.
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
    // Read by default, so that selecting the message sends no write to mark it read.
    message.isRead = true;
    message.aiSummary = QStringLiteral("Caller asks about an appointment.");
    if (edit) {
        edit(message);
    }
    return message;
}

}  // namespace zelmo::test
