/*
 * Paints the outcome column as a picker made of the pill, any marks and, where the outcome can be
 * set, a drop-down arrow; other columns go to DataTableDelegate. Painting, clicks and tool tips
 * all take their geometry from pickerRect and markRect, so what is drawn and what reacts stay in
 * the same place. A click is only reported, through outcomeClicked, together with the point where
 * a menu should open.
 */
#include "features/leads/presentation/lead_table_delegate.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/data_table_model.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/pill_painter.h"
#include "shared/widgets/plain_tool_tip.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace zelmo {
namespace {

constexpr int kArrow = 16;

PillPainter pillOf(const DataCell& cell) { return PillPainter(cell.text, cell.color, cell.icon, true); }

}  // namespace

LeadTableDelegate::LeadTableDelegate(const DataTableModel& model, int outcomeColumn, bool canSetOutcome, QObject* parent)
    : DataTableDelegate(model, parent),
      m_rows(model),
      m_outcomeColumn(outcomeColumn),
      m_canSetOutcome(canSetOutcome),
      m_arrow(MaterialIcons::icon(u"expand_more", AppColors::muted())) {}

QSize LeadTableDelegate::pillSize(const QModelIndex& index) const { return pillOf(m_rows.cell(index)).size(); }

// The room kept after the pill: each mark brings a gap before it, and so does the arrow. One mark
// with the arrow takes kMark + 2 * kMarkGap + 16.
int LeadTableDelegate::trailingWidth(const QModelIndex& index) const {
    const int marks = int(m_rows.cell(index).actions.size());
    return marks * (kMark + kMarkGap) + (m_canSetOutcome ? kMarkGap + kArrow : 0);
}

QRect LeadTableDelegate::pickerRect(const QRect& cell, const QModelIndex& index) const {
    const QRect area = contentRect(cell, index);
    const QSize pill = pillSize(index);
    // A cell too narrow for the pill and its trailing parts limits the picker to the content area,
    // so it does not reach into the next column.
    const int width = qMin(pill.width() + trailingWidth(index), area.width());
    return {area.left(), area.center().y() - pill.height() / 2, width, pill.height()};
}

QRect LeadTableDelegate::markRect(const QRect& cell, const QModelIndex& index, int mark) const {
    // QRect::right() is left + width - 1, so 1 is added below to get the true end. With one mark
    // and the arrow, the mark then ends one gap and 16 pixels before that end, just where the
    // arrow's share begins.
    const QRect picker = pickerRect(cell, index);
    // The marks and the arrow keep their place at the picker's end; a narrow cell cuts the pill.
    const int left = picker.right() + 1 - trailingWidth(index) + kMarkGap + mark * (kMark + kMarkGap);
    return {left, picker.center().y() - kMark / 2 + 1, kMark, kMark};
}

void LeadTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (index.column() != m_outcomeColumn) {
        DataTableDelegate::paint(painter, option, index);
        return;
    }
    // The base paint is not called for this column, so the background has to be drawn here, before
    // the pill.
    paintBackground(*painter, option);
    const DataCell& cell = m_rows.cell(index);
    // A cell without text gets its background only, with no pill, marks or arrow.
    if (cell.text.isEmpty()) {
        return;
    }
    const QRect picker = pickerRect(option.rect, index);
    // The trailing width is taken off the right side, so the pill cannot run under the marks or
    // the arrow.
    pillOf(cell).paint(*painter, picker.adjusted(0, 0, -trailingWidth(index), 0), Qt::AlignLeft);
    for (int n = 0; n < cell.actions.size(); ++n) {
        cell.actions[n].icon.paint(painter, markRect(option.rect, index, n));
    }
    if (m_canSetOutcome) {
        const QRect arrow(picker.right() + 1 - kArrow, picker.center().y() - kArrow / 2 + 1, kArrow, kArrow);
        m_arrow.paint(painter, arrow);
    }
}

bool LeadTableDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
    // Without the right to set an outcome the column has no picker, and its events are handled
    // like those of other cells.
    if (!index.isValid() || index.column() != m_outcomeColumn || !m_canSetOutcome) {
        return DataTableDelegate::editorEvent(event, model, option, index);
    }
    const auto type = event->type();
    // Only these four types may pass, because the cast to QMouseEvent below is valid for them
    // alone.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonDblClick) {
        return false;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QRect picker = pickerRect(option.rect, index);
    const bool onPicker = picker.contains(mouse->position().toPoint());
    if (auto* view = qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget))) {
        // The cursor belongs to the whole viewport, so it is set back to the arrow when the
        // pointer is in the cell but off the picker.
        if (type == QEvent::MouseMove) {
            view->viewport()->setCursor(onPicker ? Qt::PointingHandCursor : Qt::ArrowCursor);
            return false;
        }
        if (!onPicker || mouse->button() != Qt::LeftButton) {
            return false;
        }
        // The menu is asked for on release, 2 pixels below the picker's lower left corner. A left
        // press or double-click on the picker is reported as handled but emits nothing.
        if (type == QEvent::MouseButtonRelease) {
            emit outcomeClicked(index, view->viewport()->mapToGlobal(picker.bottomLeft() + QPoint(0, 2)));
        }
        return true;
    }
    return false;
}

bool LeadTableDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !index.isValid() || index.column() != m_outcomeColumn) {
        return DataTableDelegate::helpEvent(event, view, option, index);
    }
    const DataCell& cell = m_rows.cell(index);
    // Marks are tested before the picker because they lie inside it; the other way round, an agent
    // would see "Set outcome" over a mark.
    for (int n = 0; n < cell.actions.size(); ++n) {
        const QRect mark = markRect(option.rect, index, n);
        if (mark.contains(event->pos())) {
            // The rectangle passed last makes Qt hide the tip once the pointer leaves the mark.
            QToolTip::showText(event->globalPos(), plainToolTip(cell.actions[n].toolTip), view, mark);
            return true;
        }
    }
    const QRect picker = pickerRect(option.rect, index);
    if (m_canSetOutcome && picker.contains(event->pos())) {
        QToolTip::showText(event->globalPos(), QStringLiteral("Set outcome"), view, picker);
    } else {
        // Takes away a tip still showing from a mark or the picker when the pointer rests
        // elsewhere in the cell.
        QToolTip::hideText();
    }
    return true;
}

}  // namespace zelmo
