#pragma once

#include "screen_fixture.h"

#include "features/calls/domain/call_log.h"

#include "state/stream_sink.h"

#include <map>
#include <optional>
#include <vector>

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

// The call screens' world: the backend answers from the rows the tests set, the signed-in profile is
// the test's choice and the live call list is pushed by hand.
class CallsUiFixture : public ScreenFixture {
protected:
    static const QString kOwnId;
    static const QString kOtherAgentId;

    explicit CallsUiFixture(const QString& initialLocation = QStringLiteral("/call-history"));

    // A new list of live calls from the realtime feed.
    void pushLive(const std::vector<CallLog>& calls);

    // What the backend answers.
    Json historyRows = Json::array();
    // The server's figures of the history, whatever rows it lists.
    Json historyTotals = Json{{"total", 0}, {"inbound", 0}, {"outbound", 0}, {"talk_seconds", 0}};
    Json liveRows = Json::array();
    Json todayRows = Json::array();
    Json analysisRows = Json::array();
    std::vector<Profile> users;
    bool usersFail = false;
    // Replies of the edge functions and the analysis update, by path end; a missing one answers {}.
    std::map<QString, supabase::HttpResponse> functionReplies;
    // Paths that fail as if the network were down.
    QStringList unreachable;

    std::optional<state::StreamSink<std::vector<CallLog>>> liveSink;

private:
    supabase::HttpResponse answer(const supabase::HttpRequest& request);
};

}  // namespace zelmo::test
