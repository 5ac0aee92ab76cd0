#include "features/audit/presentation/audit_table_delegate.h"

#include "shared/widgets/data_table_model.h"
#include "shared/widgets/plain_tool_tip.h"
#include "shared/widgets/typography.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace zelmo {
namespace {

constexpr int kActionColumn = 0;
constexpr int kIcon = 18;
constexpr int kMark = 14;
constexpr int kGap = 8;

// The label's width, leaving room for the mark when there is one.
int labelWidth(const QRect& area, bool marked) { return area.width() - kIcon - kGap - (marked ? kGap / 2 + kMark : 0); }

}  // namespace

AuditTableDelegate::AuditTableDelegate(const DataTableModel& model, QObject* parent)
    : DataTableDelegate(model, parent), m_rows(model) {}

void AuditTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (index.column() != kActionColumn) {
        DataTableDelegate::paint(painter, option, index);
        return;
    }
    const DataCell& cell = m_rows.cell(index);
    painter->save();
    paintBackground(*painter, option);
    const QRect area = contentRect(option.rect, index);
    cell.icon.paint(painter, QRect(area.left(), area.center().y() - kIcon / 2, kIcon, kIcon));
    const QFont strong = Typography::strong();
    const QFontMetrics metrics(strong);
    const bool marked = !cell.actions.isEmpty();
    const QString label = metrics.elidedText(cell.text, Qt::ElideRight, std::max(0, labelWidth(area, marked)));
    painter->setFont(strong);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(QRect(area.left() + kIcon + kGap, area.top(), labelWidth(area, marked), area.height()),
                      int(Qt::AlignLeft | Qt::AlignVCenter), label);
    if (marked) {
        cell.actions.first().icon.paint(painter, markRect(option, index));
    }
    painter->restore();
}

QRect AuditTableDelegate::markRect(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const DataCell& cell = m_rows.cell(index);
    if (index.column() != kActionColumn || cell.actions.isEmpty()) {
        return {};
    }
    const QRect area = contentRect(option.rect, index);
    const int label = QFontMetrics(Typography::strong()).horizontalAdvance(cell.text);
    const int left = area.left() + kIcon + kGap + std::min(label, labelWidth(area, true)) + kGap / 2;
    return QRect(left, area.center().y() - kMark / 2, kMark, kMark);
}

bool AuditTableDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip && index.isValid() && index.column() == kActionColumn) {
        const QRect mark = markRect(option, index);
        if (mark.contains(event->pos())) {
            QToolTip::showText(event->globalPos(), plainToolTip(m_rows.cell(index).actions.first().toolTip), view, mark);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return DataTableDelegate::helpEvent(event, view, option, index);
}

}  // namespace zelmo
