#pragma once

#include "shared/widgets/data_table_delegate.h"

namespace zelmo {

// Paints the lead table: every column as the kit does, and the outcome column as the outcome
// picker: the status pill, then its marks (the cell's actions without ids, such as the due-callback
// alert, each with its own tooltip) and, where the outcome may be changed, a drop-down arrow. A click
// on a changeable picker is reported so the table can open the outcome menu below it.
class LeadTableDelegate : public DataTableDelegate {
    Q_OBJECT
public:
    static constexpr int kMark = 16;
    static constexpr int kMarkGap = 4;

    LeadTableDelegate(const DataTableModel& model, int outcomeColumn, bool canSetOutcome, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The picker (pill, marks and arrow) of the outcome cell occupying `cell`.
    QRect pickerRect(const QRect& cell, const QModelIndex& index) const;

signals:
    // The picker of a row whose outcome may be changed was clicked; `below` is its bottom-left corner on
    // the screen.
    void outcomeClicked(const QModelIndex& index, const QPoint& below);

private:
    QSize pillSize(const QModelIndex& index) const;
    // The marks and the arrow after the pill.
    int trailingWidth(const QModelIndex& index) const;
    QRect markRect(const QRect& cell, const QModelIndex& index, int mark) const;

    const DataTableModel& m_rows;
    int m_outcomeColumn;
    bool m_canSetOutcome;
    QIcon m_arrow;
};

}  // namespace zelmo
