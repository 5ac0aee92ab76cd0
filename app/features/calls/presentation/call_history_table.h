#pragma once

#include "features/calls/domain/call_log.h"
#include "shared/widgets/data_row.h"
#include "shared/widgets/data_table_host.h"
#include "shared/widgets/status_icons.h"

#include <QDateTime>
#include <QHash>
#include <QIcon>

#include <vector>

namespace zelmo {

// The call history's table: one painted row per call (no widget per cell), newest first. A click on a
// number asks for the number's menu; the buttons of a recorded call ask for its analysis or its
// recording. The "Agent" column is there only when the table is made with it.
class CallHistoryTable : public DataTableHost {
    Q_OBJECT
public:
    // Below these widths the table scrolls sideways (the "Agent" column needs the second).
    static constexpr int kMinimumWidth = 860;
    static constexpr int kMinimumWidthWithAgent = 1000;
    static constexpr const char* kAnalysisAction = "analysis";
    static constexpr const char* kRecordingAction = "recording";

    CallHistoryTable(bool showAgent, Clock& clock, QWidget* parent = nullptr);

    bool showsAgent() const { return m_showAgent; }

    // The rows of `calls`; durations of live calls are measured to `now`.
    void setCalls(const std::vector<CallLog>& calls, const QDateTime& now);

signals:
    void analysisRequested(const CallLog& call);
    void recordingRequested(const CallLog& call);

private:
    DataRow row(const CallLog& call, const QDateTime& now);

    bool m_showAgent;
    QHash<QString, CallLog> m_calls;
    // Made once, so an unchanged row compares equal on a refresh and is not repainted.
    QIcon m_inboundConnected;
    QIcon m_inboundMissed;
    QIcon m_outboundConnected;
    QIcon m_outboundMissed;
    QIcon m_analysis;
    QIcon m_recording;
    QIcon m_waiting;
    StatusIcons m_statusIcons;
};

}  // namespace zelmo
