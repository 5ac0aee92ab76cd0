#pragma once

#include "../widgets/widget_fixture.h"
#include "../../../libs/supabase/tests/fake_transport.h"
#include "audio_file_server.h"
#include "fake_audio_player.h"

#include "engine/binary_messenger.h"
#include "features/auth/domain/profile.h"
#include "features/voicemail/domain/voicemail.h"

#include "routing/router.h"
#include "state/provider_container.h"
#include "state/stream_sink.h"
#include "supabase/supabase_client.h"

#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zelmo::test {

// The records pages' world: a signed-in profile, a backend client on a recording transport whose
// replies the test sets per path, the audio-playback plug-in played by FakeAudioPlayer, the mailbox
// stream fed by the test, a local server for voicemail audio, a private cache folder and a manual clock.
class RecordsFixture : public WidgetFixture {
protected:
    using Reply = std::function<supabase::HttpResponse(const supabase::HttpRequest&)>;

    RecordsFixture();
    ~RecordsFixture() override;

    // Builds the container for `role` (a super admin unless told otherwise); call before opening a page.
    void start(AppRole role = AppRole::superAdmin);
    // Puts a page into the window at `width` and lets it settle.
    template <class Page>
    Page* open(int width = 1200, int height = 760) {
        auto* page = new Page(*container, *router, window.get());
        place(page, width, height);
        return page;
    }
    // Waits (on the real event loop) until `done` holds.
    static bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000);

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

    std::shared_ptr<supabase::test::FakeTransport> transport;
    std::unique_ptr<supabase::SupabaseClient> client;
    engine::BinaryMessenger app;
    engine::BinaryMessenger platform;
    FakeAudioPlayer player{platform};
    AudioFileServer audio;
    QTemporaryDir cacheDir;
    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<routing::Router> router;

private:
    void place(QWidget* page, int width, int height);

    std::map<QString, Reply> m_replies;
    std::optional<state::StreamSink<std::vector<Voicemail>>> m_mailbox;
    QWidget* m_page = nullptr;
};

// A voicemail row as the stream carries it, changed by `edit`.
Voicemail voicemail(const QString& id, const QDateTime& createdAt, const std::function<void(Voicemail&)>& edit = {});

}  // namespace zelmo::test
