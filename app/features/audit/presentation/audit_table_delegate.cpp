/*
 * Paints the audit table's first column itself and leaves the others to DataTableDelegate.
 * labelWidth and labelLine hold the geometry that paint and markRect share, and helpEvent asks
 * markRect where the mark is. Painting and tooltips therefore agree only as long as they use the
 * same helpers and fonts.
 */
#include "features/audit/presentation/audit_table_delegate.h"

#include "core/theme/icon_size.h"

#include "shared/widgets/data_table_model.h"
#include "shared/widgets/plain_tool_tip.h"
#include "shared/widgets/typography.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace zelmo {
namespace {

// Must stay the position of "Action" in the screen's column list.
constexpr int kActionColumn = 0;
// A marked label gives up kGap / 2 + kMark = 4 + 14 = 18 pixels of its width.
constexpr int kMark = 14;
constexpr int kGap = 8;

// The label's width, leaving room for the mark when there is one.
int labelWidth(const QRect& area, bool marked) { return area.width() - IconSize::medium - kGap - (marked ? kGap / 2 + kMark : 0); }

// The label's line: the cell's middle, or the upper of two lines when the cell names its target.
QRect labelLine(const QRect& area, const DataCell& cell) {
    const int strong = QFontMetrics(Typography::strong()).height();
    if (cell.secondary.isEmpty()) {
        return QRect(area.left(), area.top(), area.width(), area.height());
    }
    // Centres both lines as one block. With heights of 18 and 14 the block is 18 + 2 + 14 = 34
    // high; around a middle of 100 the label starts at 100 - 17 + 1 = 84.
    const int height = strong + 2 + QFontMetrics(Typography::caption()).height();
    return QRect(area.left(), area.center().y() - height / 2 + 1, area.width(), strong);
}

}  // namespace

// m_rows is a reference, so the model must outlive the delegate.
AuditTableDelegate::AuditTableDelegate(const DataTableModel& model, QObject* parent)
    : DataTableDelegate(model, parent), m_rows(model) {}

void AuditTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (index.column() != kActionColumn) {
        DataTableDelegate::paint(painter, option, index);
        return;
    }
    const DataCell& cell = m_rows.cell(index);
    // The view uses one painter for many cells, so the font and pen set here are undone by
    // restore() at the end.
    painter->save();
    paintBackground(*painter, option);
    const QRect area = contentRect(option.rect, index);
    cell.icon.paint(painter, QRect(area.left(), area.center().y() - IconSize::medium / 2, IconSize::medium, IconSize::medium));
    const QFont strong = Typography::strong();
    const QFontMetrics metrics(strong);
    const bool marked = !cell.actions.isEmpty();
    // A very narrow column makes the width negative, hence the floor of zero.
    const QString label = metrics.elidedText(cell.text, Qt::ElideRight, std::max(0, labelWidth(area, marked)));
    const QRect line = labelLine(area, cell);
    painter->setFont(strong);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(QRect(area.left() + IconSize::medium + kGap, line.top(), labelWidth(area, marked), line.height()),
                      int(Qt::AlignLeft | Qt::AlignVCenter), label);
    if (!cell.secondary.isEmpty()) {
        const QFont small = Typography::caption();
        const QFontMetrics smallMetrics(small);
        const int width = std::max(0, area.width() - IconSize::medium - kGap);
        painter->setFont(small);
        painter->setPen(option.palette.color(QPalette::PlaceholderText));
        // QRect::bottom() is the last row inside the rectangle, so + 3 leaves the gap of 2 that
        // labelLine allowed for: a label from 84 to 101 puts the second line at 104.
        painter->drawText(QRect(area.left() + IconSize::medium + kGap, line.bottom() + 3, width, smallMetrics.height()),
                          int(Qt::AlignLeft | Qt::AlignVCenter), smallMetrics.elidedText(cell.secondary, Qt::ElideRight, width));
    }
    if (marked) {
        cell.actions.first().icon.paint(painter, markRect(option, index));
    }
    painter->restore();
}

// The mark follows the text where the label fits and the reserved width where it is cut. With room
// for 120 pixels, a label of 80 puts it 84 after the label's start, and one of 150 puts it at 124.
QRect AuditTableDelegate::markRect(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const DataCell& cell = m_rows.cell(index);
    if (index.column() != kActionColumn || cell.actions.isEmpty()) {
        return {};
    }
    const QRect area = contentRect(option.rect, index);
    const int label = QFontMetrics(Typography::strong()).horizontalAdvance(cell.text);
    const int left = area.left() + IconSize::medium + kGap + std::min(label, labelWidth(area, true)) + kGap / 2;
    return QRect(left, labelLine(area, cell).center().y() - kMark / 2, kMark, kMark);
}

bool AuditTableDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip && index.isValid() && index.column() == kActionColumn) {
        const QRect mark = markRect(option, index);
        const DataCell& cell = m_rows.cell(index);
        // A cell without a mark gives an empty rectangle, which contains no point, so first() is
        // not reached with an empty action list.
        if (mark.contains(event->pos())) {
            // Passing the mark's rectangle makes the tooltip vanish once the pointer leaves the
            // mark, so the cell's own can take over.
            QToolTip::showText(event->globalPos(), plainToolTip(cell.actions.first().toolTip), view, mark);
        } else if (!cell.toolTip.isEmpty()) {
            // The whole label and target, which the cell may have cut short.
            QToolTip::showText(event->globalPos(), plainToolTip(cell.toolTip), view, option.rect);
        } else {
            // Clears a tooltip left from a neighbouring cell.
            QToolTip::hideText();
        }
        return true;
    }
    return DataTableDelegate::helpEvent(event, view, option, index);
}

}  // namespace zelmo
