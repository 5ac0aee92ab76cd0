#pragma once

#include <QIcon>
#include <QStyledItemDelegate>

namespace zelmo {

class DataTableModel;
struct DataCell;

// Paints every DataTable cell by its column's kind, so a table of any length costs no widgets: text,
// two lines, status pills and phone numbers with a call action. A click on the call action of a
// callable number is reported, not handled here.
class DataTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 48;
    static constexpr int kEdgeMargin = 16;  // before the first and after the last column
    static constexpr int kCellPadding = 11; // either side of a cell: 22 between columns
    static constexpr int kCallButton = 28;

    explicit DataTableDelegate(const DataTableModel& model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // Where a phone cell's call action sits in a cell occupying `cell`.
    QRect callButtonRect(const QRect& cell, const QModelIndex& index) const;

signals:
    void callClicked(const QModelIndex& index);
    void numberClicked(const QModelIndex& index, const QPoint& globalPos);

private:
    QRect contentRect(const QRect& cell, const QModelIndex& index) const;
    void paintBackground(QPainter& painter, const QStyleOptionViewItem& option) const;
    void paintText(QPainter& painter, const QStyleOptionViewItem& option, const QRect& area, const DataCell& cell,
                   Qt::Alignment alignment) const;
    void paintTwoLines(QPainter& painter, const QStyleOptionViewItem& option, const QRect& area, const DataCell& cell,
                       Qt::Alignment alignment) const;
    void paintPhone(QPainter& painter, const QStyleOptionViewItem& option, const QRect& area, const QModelIndex& index) const;
    bool isCallable(const DataCell& cell) const;

    const DataTableModel& m_model;
    QIcon m_callIcon;
    QIcon m_blockedIcon;
};

}  // namespace zelmo
