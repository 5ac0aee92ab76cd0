#pragma once

#include "../widgets/widget_fixture.h"
#include "../../../libs/supabase/tests/fake_transport.h"

#include "features/auth/domain/profile.h"
#include "features/calls/domain/call_log.h"

#include "routing/router.h"
#include "state/provider_container.h"
#include "state/stream_sink.h"
#include "supabase/supabase_client.h"

#include <QVBoxLayout>

#include <memory>
#include <optional>
#include <vector>

namespace zelmo {
class AppDropdown;
class StatCardRow;
}

namespace zelmo::test {

// The values of a "call_logs" row the tests vary; the rest is filled in.
struct CallRow {
    QString id{};
    QString status = QStringLiteral("completed");
    QString direction = QStringLiteral("outbound");
    QString number = QStringLiteral("+12125550101");
    QDateTime startedAt{};
    std::optional<QDateTime> answeredAt{};
    std::optional<QDateTime> endedAt{};
    std::optional<qint64> durationSeconds{};
    std::optional<qint64> talkTimeSeconds{};
    std::optional<QString> contactName{};
    std::optional<QString> agentName{};
    std::optional<QString> disposition{};
    std::optional<QString> bookingReference{};
    std::optional<QString> recordingId{};
    bool isRecorded = false;

    Json toJson() const;
    CallLog toCallLog(const QDateTime& now) const;
};

// The call screens' world: a backend client on a recording transport whose replies the tests set, a
// signed-in profile the test chooses, the live call list pushed by hand, the UI clock on a manual
// clock, and a router that records where the page sends the user.
class CallsUiFixture : public WidgetFixture {
protected:
    static const QString kOwnId;
    static const QString kOtherAgentId;

    explicit CallsUiFixture(const QString& initialLocation = QStringLiteral("/call-history"));
    ~CallsUiFixture() override;

    // Puts `screen` into the window at the given size (deleting the screen shown before).
    template <class Screen>
    Screen* open(int width, int height = 800) {
        auto* screen = new Screen(*container, *router, window.get());
        show(screen, width, height);
        return screen;
    }
    void closeScreen();
    void signIn(std::optional<AppRole> role, const QString& id = kOwnId);
    // A new list of live calls from the realtime feed.
    void pushLive(const std::vector<CallLog>& calls);
    static Profile profile(const QString& id, const QString& name, AppRole role);
    // Picks entry `index` of a drop-down as a user would.
    static void choose(AppDropdown* dropdown, int index);
    // Runs the event loop until `done` (a few seconds at most).
    static bool waitFor(const std::function<bool()>& done);

    // What the backend answers.
    Json historyRows = Json::array();
    Json liveRows = Json::array();
    Json todayRows = Json::array();
    Json analysisRows = Json::array();
    std::vector<Profile> users;
    bool usersFail = false;
    // Replies of the edge functions and the analysis update, by path end; a missing one answers {}.
    std::map<QString, supabase::HttpResponse> functionReplies;
    // Paths that fail as if the network were down.
    QStringList unreachable;

    // The requests to a path, oldest first.
    std::vector<supabase::HttpRequest> sent(const QString& pathEnd, const QByteArray& method = {}) const;
    // The query of the latest request to a path, decoded.
    QString lastQuery(const QString& pathEnd) const;

    // The texts of the stat cards in `row`, label upper-cased, as "LABEL|value|caption".
    static QStringList statTexts(StatCardRow* row);
    // The visible text of every label under `widget`.
    static QStringList textsIn(const QWidget* widget);

    std::shared_ptr<supabase::test::FakeTransport> transport;
    std::unique_ptr<supabase::SupabaseClient> client;
    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<routing::Router> router;
    std::optional<state::StreamSink<std::vector<CallLog>>> liveSink;
    QWidget* screen = nullptr;

private:
    void show(QWidget* next, int width, int height);
    supabase::HttpResponse answer(const supabase::HttpRequest& request);
};

}  // namespace zelmo::test
