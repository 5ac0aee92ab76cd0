/*
 * Downloads voicemail audio from a local HTTP server and checks the cached file, its name and what
 * a failed download leaves behind. A test registers a reply for a path, fetches it with cache() or
 * failure(), and then looks at the returned path and the folder listing. The options, with the
 * temporary folder and the manual clock, are shared by the calls within a test. Timeouts are
 * reached by advancing that clock, not by waiting.
 */
#include "../../../plugins/tests/audio_http_server.h"

#include "features/voicemail/data/voicemail_audio_cache_io.h"
#include "features/voicemail/data/voicemail_download_error.h"

#include "base/manual_clock.h"
#include "testing/await.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zelmo;
using zelmo::testing::await;

namespace {

// The options point at the clock and name a folder inside root, so both are declared ahead of them
// and outlive them.
class VoicemailAudioCacheTest : public ::testing::Test {
protected:
    VoicemailAudioCacheTest() {
        options.folder = TemporaryFolder(root.path());
        options.clock = &clock;
    }

    QString cache(const QString& path, const QString& id) {
        return await(cacheVoicemailForPlayback(server.url(path).toString(), id, options));
    }
    // What cacheVoicemailForPlayback threw.
    QString failure(const QString& path, const QString& id) {
        // Other exception types are not caught, so a download that fails with the wrong type fails
        // the test.
        try {
            cache(path, id);
        } catch (const VoicemailDownloadError& error) {
            return QString::fromUtf8(error.what());
        }
        // This text matches none of the expected messages, so a download that succeeds
        // unexpectedly shows up as a mismatch.
        return QStringLiteral("<no failure>");
    }
    // Hidden and system files are listed too, so that a leftover cannot escape the checks for an
    // empty folder.
    QStringList files() const { return QDir(options.folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    QTemporaryDir root;
    ManualClock clock;
    VoicemailCacheOptions options;
    AudioHttpServer server;
};

// The content type decides the extension without regard to case or parameters: "audio/WAV" and
// "audio/x-wav; charset=binary" both give .wav. An empty type falls back to .mp3.
TEST_F(VoicemailAudioCacheTest, SavesTheReplyUnderTheMessageIdWithTheTypesExtension) {
    struct Case {
        QByteArray contentType;
        QString id;
        QString name;
    };
    // In these ids a dot, slash, backslash, space or non-ASCII letter becomes one underscore,
    // while letters, digits, hyphens and underscores stay. The six characters before "evil"
    // therefore give six underscores after the one in "voicemail_". With no separator left, an id
    // cannot lead out of the folder.
    const std::vector<Case> cases{
        {"audio/mpeg", QStringLiteral("3f2a-77"), QStringLiteral("voicemail_3f2a-77.mp3")},
        {"audio/WAV", QStringLiteral("3f2a-77"), QStringLiteral("voicemail_3f2a-77.wav")},
        {"audio/x-wav; charset=binary", QStringLiteral("w_1"), QStringLiteral("voicemail_w_1.wav")},
        {"", QStringLiteral("plain"), QStringLiteral("voicemail_plain.mp3")},
        {"audio/mpeg", QStringLiteral("a/b.c"), QStringLiteral("voicemail_a_b_c.mp3")},
        {"audio/mpeg", QStringLiteral("..\\..\\evil"), QStringLiteral("voicemail_______evil.mp3")},
        {"audio/mpeg", QStringLiteral("ü 1"), QStringLiteral("voicemail___1.mp3")},
    };
    for (const Case& c : cases) {
        // The body contains the id, so a file left by a case with another id cannot pass for this
        // one.
        const QByteArray body = "audio of " + c.id.toUtf8();
        server.serve(QStringLiteral("/a"), {200, c.contentType, body});
        const QString path = cache(QStringLiteral("/a?token=secret"), c.id);
        EXPECT_EQ(path, QDir(options.folder.path()).filePath(c.name)) << c.id.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), body);
        // Qt also reports the current user's own rights through the User flags. With those masked
        // out, what remains must be read and write for the owner and nothing for group or others.
        EXPECT_EQ(file.permissions() & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
    }
    // A later download of the same message replaces the file; nothing else is left in the folder.
    server.serve(QStringLiteral("/a"), {200, "audio/mpeg", "newer"});
    QFile again(cache(QStringLiteral("/a"), QStringLiteral("3f2a-77")));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("newer"));
    // The first two cases share an id but differ in extension, so they are separate files. The
    // repeated download replaced the .mp3 one, which leaves the count at the number of cases.
    EXPECT_EQ(files().size(), static_cast<qsizetype>(cases.size()));
}

TEST_F(VoicemailAudioCacheTest, AFailedDownloadNamesTheAddressWithoutItsQueryAndLeavesNoFile) {
    server.serve(QStringLiteral("/missing"), {404, "application/json", "{\"error\":\"gone\"}"});
    server.serve(QStringLiteral("/broken"), {500, "text/plain", "oops"});
    // Built without a query, so the exact comparison below also proves that the token and the
    // expiry are absent from the message.
    const QString shown = server.url(QStringLiteral("/missing")).toString();
    EXPECT_EQ(failure(QStringLiteral("/missing?token=secret&expires=1"), QStringLiteral("v")),
              QStringLiteral("Voicemail download failed (404), uri = ") + shown);
    EXPECT_TRUE(failure(QStringLiteral("/broken?token=secret"), QStringLiteral("v")).startsWith(QStringLiteral("Voicemail download failed (500), uri = ")));

    // Nobody listening: the network's own text, still without the token.
    AudioHttpServer* closed = new AudioHttpServer;
    // The address has to be read while the server exists. Deleting the server then leaves a port
    // that refuses the connection.
    const QUrl nowhere = closed->url(QStringLiteral("/x?token=secret"));
    delete closed;
    try {
        await(cacheVoicemailForPlayback(nowhere.toString(), QStringLiteral("v"), options));
        // Without this line a download that did not throw would pass unnoticed.
        ADD_FAILURE() << "a refused connection must fail";
    } catch (const VoicemailDownloadError& error) {
        EXPECT_FALSE(QString::fromUtf8(error.what()).contains(QStringLiteral("secret"))) << error.what();
    }
    EXPECT_TRUE(files().isEmpty()) << files().join(',').toStdString();
}

TEST_F(VoicemailAudioCacheTest, OversizedOrStalledDownloadsFailAndLeaveNoFile) {
    // The limit is inclusive: 1001 bytes fail and exactly 1000 are kept.
    options.maxBytes = 1000;
    server.serve(QStringLiteral("/announced"), {200, "audio/wav", QByteArray(1001, 'x')});
    AudioHttpServer::Reply unannounced{200, "audio/wav", QByteArray(1001, 'x')};
    // With no length announced, the excess can be noticed only while the data arrives, which is a
    // different route to the same error.
    unannounced.withLength = false;
    server.serve(QStringLiteral("/unannounced"), unannounced);
    server.serve(QStringLiteral("/exact"), {200, "audio/wav", QByteArray(1000, 'x')});
    EXPECT_EQ(failure(QStringLiteral("/announced"), QStringLiteral("big")),
              QStringLiteral("Voicemail download failed: the file is larger than 1000 bytes, uri = ") + server.url(QStringLiteral("/announced")).toString());
    EXPECT_TRUE(failure(QStringLiteral("/unannounced"), QStringLiteral("big")).startsWith(QStringLiteral("Voicemail download failed: the file is larger than")));
    EXPECT_TRUE(files().isEmpty()) << files().join(',').toStdString();
    EXPECT_TRUE(QFileInfo(cache(QStringLiteral("/exact"), QStringLiteral("fits"))).isFile());

    AudioHttpServer::Reply stalled{200, "audio/wav", QByteArray(500, 'x')};
    stalled.stallAfter = 100;
    server.serve(QStringLiteral("/stalled"), stalled);
    std::optional<QString> outcome;
    // Runs beside the test, because awaiting the stalled download would leave nobody to advance
    // the clock. The address and options are parameters, so the coroutine owns copies that outlast
    // the lambda.
    [](QString address, VoicemailCacheOptions options, std::optional<QString>* out) -> QCoro::Task<> {
        try {
            QCoro::Task<QString> download = cacheVoicemailForPlayback(address, QStringLiteral("slow"), options);
            co_await std::move(download);
            *out = QStringLiteral("<no failure>");
        } catch (const VoicemailDownloadError& error) {
            *out = QString::fromUtf8(error.what());
        }
    }(server.url(QStringLiteral("/stalled")).toString(), options, &outcome);
    // The .part file shows that the download is under way. Moving the clock earlier could pass the
    // time before the wait for data had begun.
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return files().contains(QStringLiteral("voicemail_slow.wav.part")); }));
    clock.advance(std::chrono::seconds(29));
    // The condition is never true, so events are handled until the limit runs out. A timeout that
    // came too early would get its chance to show here.
    zelmo::testing::pumpUntil([] { return false; }, 100);
    EXPECT_FALSE(outcome.has_value()) << "data arrived less than 30 s ago";
    // This brings the total to 29 + 1 = 30 seconds, the point at which the download must give up.
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(outcome->startsWith(QStringLiteral("Voicemail download failed: no data for 30 seconds"))) << outcome->toStdString();
    // The .part file of the stalled download is gone, and the earlier finished file is untouched.
    EXPECT_EQ(files(), QStringList{QStringLiteral("voicemail_fits.wav")});
}

TEST_F(VoicemailAudioCacheTest, FilesLeftByAnEarlierRunGoOnTheFirstUseOnly) {
    const QDir folder(options.folder.path());
    // Two names start with "voicemail_", one of them an unfinished .part, and both must be swept.
    // The report has another prefix and must survive.
    for (const char* name : {"voicemail_old.mp3", "voicemail_crashed.wav.part", "call_report.json"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    server.serve(QStringLiteral("/a"), {200, "audio/mpeg", "abc"});
    cache(QStringLiteral("/a"), QStringLiteral("first"));
    // The order is predictable because QDir sorts by name unless told otherwise.
    EXPECT_EQ(files(), (QStringList{QStringLiteral("call_report.json"), QStringLiteral("voicemail_first.mp3")}));

    // Within the run, a file that a player still holds is never swept.
    cache(QStringLiteral("/a"), QStringLiteral("second"));
    // The report, the first message and the second one make three. A sweep on this call would have
    // removed the first.
    EXPECT_EQ(files().size(), 3);

    const QString first = folder.filePath(QStringLiteral("voicemail_first.mp3"));
    deleteCachedVoicemail(first);
    deleteCachedVoicemail(first);  // already gone: nothing happens
    EXPECT_EQ(files().size(), 2);
}

}  // namespace
