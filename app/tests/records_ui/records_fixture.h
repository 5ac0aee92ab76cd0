#pragma once

#include "audio_file_server.h"
#include "fake_audio_player.h"
#include "screen_fixture.h"

#include "engine/binary_messenger.h"
#include "features/voicemail/domain/voicemail.h"

#include "state/stream_sink.h"

#include <QTemporaryDir>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace zelmo::test {

// The records pages' world: the backend's replies set per path, the audio-playback plug-in played by
// FakeAudioPlayer, the mailbox stream fed by the test, a local server for voicemail audio and a private
// cache folder.
class RecordsFixture : public ScreenFixture {
protected:
    using Reply = std::function<supabase::HttpResponse(const supabase::HttpRequest&)>;

    RecordsFixture();
    ~RecordsFixture() override;

    // Builds the container for `role` (a super admin unless told otherwise); call before opening a page.
    void start(AppRole role = AppRole::superAdmin);
    // Puts a page into the window at `width` and lets it settle.
    template <class Page>
    Page* open(int width = 1200, int height = 760) {
        return ScreenFixture::open<Page>(width, height);
    }

    // Replies for requests whose path ends with the key; any other request gets 200 null.
    void replyTo(const QString& pathSuffix, Reply reply);
    void replyJson(const QString& pathSuffix, int status, const Json& body);
    int requestsTo(const QString& pathSuffix) const { return int(transport->sentTo(pathSuffix).size()); }

    // The mailbox stream: a list, or an error in place of one.
    void deliver(std::vector<Voicemail> messages);
    void failStream(std::exception_ptr error);
    // The voicemail files in the cache folder.
    QStringList cachedFiles() const;

    static Profile profileOf(AppRole role);

    engine::BinaryMessenger app;
    engine::BinaryMessenger platform;
    FakeAudioPlayer player{platform};
    AudioFileServer audio;
    QTemporaryDir cacheDir;

private:
    std::map<QString, Reply> m_replies;
    std::optional<state::StreamSink<std::vector<Voicemail>>> m_mailbox;
};

// A voicemail row as the stream carries it, changed by `edit`.
Voicemail voicemail(const QString& id, const QDateTime& createdAt, const std::function<void(Voicemail&)>& edit = {});

}  // namespace zelmo::test
