/*
 * Lays out the history's columns, fills them with one row of cells per message and turns clicks
 * back into messages. The message id is the link: setMessages() uses it as the row's key and as
 * the key of m_messages, and the click handler goes from row to key to message. columns() and
 * setMessages() have to list the same cells in the same order.
 */
#include "features/sms/presentation/sms_history_table.h"

#include "core/utils/formatters/fmt.h"
#include "features/sms/presentation/sms_history_table_delegate.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_model.h"
#include "shared/widgets/material_icons.h"

#include <QHeaderView>
#include <QTableView>

namespace zelmo {
namespace {


QList<DataColumn> columns(bool showAgent) {
    QList<DataColumn> list{
        DataColumn(QString()).fixedWidth(44),
        DataColumn(QStringLiteral("Message")).share(1),
        DataColumn(QStringLiteral("Number"), CellKind::phone).fixedWidth(150).withoutCallAction(),
    };
    // The agent column comes after the number, so kMessageColumn (1) and kNumberColumn (2) hold
    // with and without it.
    if (showAgent) {
        list.append(DataColumn(QStringLiteral("Agent")).fixedWidth(115));
    }
    // The history spans days: each message's date, its time under it.
    list.append(DataColumn(QStringLiteral("Date"), CellKind::twoLine).fixedWidth(116));
    // Wide enough for the longest state, "Not delivered", inside the cell padding.
    list.append(DataColumn(QStringLiteral("Status"), CellKind::pill).fixedWidth(SmsHistoryTable::kStatusWidth).compactPills());
    return list;
}

}  // namespace

SmsHistoryTable::SmsHistoryTable(bool showAgent, Clock& clock, QWidget* parent)
    : DataTableHost(columns(showAgent), clock, parent),
      m_showAgent(showAgent),
      m_inbound(MaterialIcons::icon(u"south_west", AppColors::muted())),
      m_outbound(MaterialIcons::icon(u"north_east", AppColors::muted())) {
    // The fixed columns take 575 with the agent and 460 without, so at 876 the message column
    // keeps 301 or 416.
    table()->setMinimumTableWidth(kMinimumWidth);
    table()->setDelegate(new SmsHistoryTableDelegate(*table()->model(), kMessageColumn, table()));
    table()->view()->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table()->setEmptyState(MaterialIcons::icon(u"message"), QStringLiteral("No messages"),
                           QStringLiteral("Nothing matches the current filter."));

    connect(table()->view(), &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // A number has its own menu.
        if (index.column() == kNumberColumn) {
            return;
        }
        const auto message = m_messages.constFind(table()->model()->row(index.row()).key);
        // A key the hash does not hold is ignored instead of dereferenced.
        if (message != m_messages.constEnd()) {
            emit messageClicked(*message);
        }
    });
}

void SmsHistoryTable::setMessages(const std::vector<SmsMessage>& messages) {
    m_messages.clear();
    m_messages.reserve(qsizetype(messages.size()));
    QList<DataRow> rows;
    rows.reserve(qsizetype(messages.size()));
    for (const SmsMessage& message : messages) {
        // For a repeated id the later message replaces the earlier one here, while both rows are
        // still listed.
        m_messages.insert(message.id, message);
        // The direction picks the arrow and the number shown, which is the other party's: the
        // sender of an inbound message, the receiver of an outbound one.
        const bool inbound = message.isInbound();
        QList<DataCell> cells{
            DataCell().withIcon(inbound ? m_inbound : m_outbound)
                .withToolTip(inbound ? QStringLiteral("Inbound") : QStringLiteral("Outbound")),
            DataCell(message.body),
            DataCell(inbound ? message.fromNumber : message.toNumber),
        };
        if (m_showAgent) {
            cells.append(DataCell(message.agentName.value_or(QStringLiteral("--"))));
        }
        // A message without a send time shows when it was created instead.
        const QDateTime at = message.sentAt.value_or(message.createdAt);
        cells.append(DataCell(Fmt::date(at)).withSecondary(Fmt::time(at)));
        cells.append(DataCell(message.status.label()).withColor(message.status.color()).withIcon(m_statusIcons.of(message.status)));
        rows.append(DataRow{message.id, std::move(cells)});
    }
    table()->setRows(std::move(rows));
}

}  // namespace zelmo
