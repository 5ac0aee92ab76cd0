/*
 * Turns calls into table rows, and turns clicks on a row's actions back into signals that carry
 * the call. setCalls replaces the rows and m_calls together; the map is keyed by the same call id
 * as the rows, which is how a click finds its call. Whether there is an Agent column is settled at
 * construction. Opening an analysis or a recording is left to whoever receives the signals.
 */
#include "features/calls/presentation/call_history_table.h"

#include "core/utils/formatters/fmt.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/material_icons.h"

namespace zelmo {
namespace {


const QString kSeparator = QStringLiteral("  -  ");

// row() must add its cells in this same order: seven columns, or eight with Agent in fourth place.
// A column added or moved here has to be added or moved there too.
QList<DataColumn> columns(bool showAgent) {
    QList<DataColumn> list{
        DataColumn(QStringLiteral("Direction")).fixedWidth(124),
        DataColumn(QStringLiteral("Contact"), CellKind::twoLine).share(3),
        DataColumn(QStringLiteral("Number"), CellKind::phone).fixedWidth(140).withoutCallAction(),
    };
    if (showAgent) {
        list.append(DataColumn(QStringLiteral("Agent")).share(2));
    }
    list.append({
        DataColumn(QStringLiteral("Outcome"), CellKind::pill).fixedWidth(124).compactPills(),
        DataColumn(QStringLiteral("Duration"), CellKind::twoLine).fixedWidth(96),
        DataColumn(QStringLiteral("Start Time"), CellKind::twoLine).fixedWidth(116),
        DataColumn(QStringLiteral("AI / Audio"), CellKind::actions).fixedWidth(96),
    });
    return list;
}

// Talk time of at least a second, or an answer time.
bool connected(const CallLog& call) { return call.talkTimeSeconds.value_or(0) >= 1 || call.answeredAt.has_value(); }

// The disposition and the booking reference that are present, in that order.
QString detailLine(const CallLog& call) {
    QStringList parts;
    for (const std::optional<QString>& part : {call.disposition, call.bookingReference}) {
        // Empty parts are skipped, so no separator is left hanging: "Booked" and "B12" give
        // "Booked  -  B12", while a call with only the reference gives "B12".
        if (part && !part->isEmpty()) {
            parts.append(*part);
        }
    }
    return parts.join(kSeparator);
}

// Under the call's length (which counts its ringing), the talk time the agent saw when it ended.
QString talkLine(const CallLog& call, const QDateTime& now) {
    const std::optional<qint64> talk = call.talkSeconds(now);
    // A call without talk time gets an empty second line, not a zero.
    return talk ? QStringLiteral("talk ") + Fmt::seconds(talk) : QString();
}

}  // namespace

// The icons are made once here and reused by each row, since setCalls builds all the rows again
// whenever it is called.
CallHistoryTable::CallHistoryTable(bool showAgent, Clock& clock, QWidget* parent)
    : DataTableHost(columns(showAgent), clock, parent),
      m_showAgent(showAgent),
      m_inboundConnected(MaterialIcons::icon(u"call_received", AppColors::success())),
      m_inboundMissed(MaterialIcons::icon(u"call_received", AppColors::muted())),
      m_outboundConnected(MaterialIcons::icon(u"call_made", AppColors::success())),
      m_outboundMissed(MaterialIcons::icon(u"call_made", AppColors::muted())),
      m_analysis(MaterialIcons::icon(u"auto_awesome", AppColors::brand())),
      m_recording(MaterialIcons::icon(u"play_arrow", AppColors::muted())),
      m_waiting(MaterialIcons::icon(u"hourglass_empty", AppColors::inactive())) {
    table()->setMinimumTableWidth(showAgent ? kMinimumWidthWithAgent : kMinimumWidth);
    table()->setEmptyState(MaterialIcons::icon(u"history"), QStringLiteral("No calls to show"),
                           QStringLiteral("Nothing matches the current filter."));

    connect(table(), &DataTable::actionTriggered, this, [this](const QString& key, const QString& action) {
        const auto call = m_calls.constFind(key);
        // A click whose key is not among the present calls is ignored.
        if (call == m_calls.constEnd()) {
            return;
        }
        if (action == QLatin1String(kAnalysisAction)) {
            emit analysisRequested(*call);
        } else if (action == QLatin1String(kRecordingAction)) {
            emit recordingRequested(*call);
        }
    });
}

// All rows are measured against the one moment passed in, so the durations of running calls agree
// with each other. The caller can pass the same calls with a later time to move them on.
void CallHistoryTable::setCalls(const std::vector<CallLog>& calls, const QDateTime& now) {
    m_calls.clear();
    QList<DataRow> rows;
    rows.reserve(qsizetype(calls.size()));
    for (const CallLog& call : calls) {
        // If an id came twice, both rows would be drawn, but the map would keep the later call for
        // their actions.
        m_calls.insert(call.id, call);
        rows.append(row(call, now));
    }
    table()->setRows(std::move(rows));
}

DataRow CallHistoryTable::row(const CallLog& call, const QDateTime& now) {
    // Direction picks the arrow and this flag its colour: an inbound call with no answer time and
    // 0 seconds of talk gets the muted "received" arrow, an answered one the success colour.
    const bool talked = connected(call);
    const QIcon& arrow = call.isInbound() ? (talked ? m_inboundConnected : m_inboundMissed)
                                          : (talked ? m_outboundConnected : m_outboundMissed);
    QList<DataCell> cells{
        DataCell(call.isInbound() ? QStringLiteral("Inbound") : QStringLiteral("Outbound")).withIcon(arrow),
        DataCell(call.displayName()).withSecondary(detailLine(call)),
        DataCell(call.otherNumber()),
    };
    if (m_showAgent) {
        // A missing name still needs a cell, otherwise the cells after it would move one column to
        // the left.
        cells.append(DataCell(call.agentName.value_or(QStringLiteral("--"))));
    }
    QList<CellAction> actions;
    // There are three cases: a recording id offers analysis and playback, a recorded call without
    // an id shows the waiting icon, and a call that was not recorded leaves the cell empty.
    if (call.recordingId) {
        actions = {CellAction{QString::fromLatin1(kAnalysisAction), m_analysis, QStringLiteral("Zelmo AI Assistant")},
                   CellAction{QString::fromLatin1(kRecordingAction), m_recording, QStringLiteral("Play recording")}};
    } else if (call.isRecorded) {
        actions = {CellAction{QString(), m_waiting, QStringLiteral("Recorded, but the file has not arrived yet")}};
    }
    // The Duration cell works out both its lines from the same moment, so a running call's length
    // and talk time stay in step.
    cells.append({
        DataCell(call.status.label()).withColor(call.status.color()).withIcon(m_statusIcons.of(call.status)),
        DataCell(Fmt::seconds(call.effectiveDurationSeconds(now))).withSecondary(talkLine(call, now)),
        // The history spans days: every row carries its date, the time under it.
        DataCell(Fmt::date(call.startedAt)).withSecondary(Fmt::time(call.startedAt)),
        DataCell().withActions(std::move(actions)),
    });
    // The row's key is the id that setCalls filed the call under, and the action handler depends
    // on the two being equal.
    return DataRow{call.id, std::move(cells)};
}

}  // namespace zelmo
