#pragma once

#include <QIcon>
#include <QStyledItemDelegate>

namespace zelmo {

class DataTableModel;
struct DataCell;

// Paints every DataTable cell by its column's kind, so a table of any length costs no widgets: text,
// two lines, status pills, phone numbers with a call action and rows of icon buttons. Clicks on the
// call action of a callable number, on a number and on an icon button are reported, not handled here.
class DataTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 48;
    static constexpr int kEdgeMargin = 16;  // before the first and after the last column
    static constexpr int kCellPadding = 11; // either side of a cell: 22 between columns
    static constexpr int kCallButton = 28;
    static constexpr int kActionButton = 28;
    static constexpr int kActionGap = 4;

    explicit DataTableDelegate(const DataTableModel& model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // Where a phone cell's call action sits in a cell occupying `cell`.
    QRect callButtonRect(const QRect& cell, const QModelIndex& index) const;
    // Where icon button `action` of an actions cell occupying `cell` sits.
    QRect actionRect(const QRect& cell, const QModelIndex& index, int action) const;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    void callClicked(const QModelIndex& index);
    void numberClicked(const QModelIndex& index, const QPoint& globalPos);
    void actionClicked(const QModelIndex& index, const QString& actionId);

protected:
    // For delegates that paint a column of their own: a cell's area inside its padding, and the
    // row background (hover, selection and the line below) every cell starts with.
    QRect contentRect(const QRect& cell, const QModelIndex& index) const;
    void paintBackground(QPainter& painter, const QStyleOptionViewItem& option) const;
    // Where a text or two-line cell draws its text; a delegate that puts something before the text
    // (an avatar) says so, so that a cut text is known and shown whole in the tool tip.
    virtual QRect textRect(const QRect& cell, const QModelIndex& index) const;
    // The cell's text and second line, whole, when either is cut at `width` in the fonts they are
    // drawn in; empty when both fit.
    QString cutText(const QStyleOptionViewItem& option, const DataCell& cell, int width, bool twoLine) const;

private:
    void paintText(QPainter& painter, const QStyleOptionViewItem& option, const QRect& area, const DataCell& cell,
                   Qt::Alignment alignment) const;
    void paintTwoLines(QPainter& painter, const QStyleOptionViewItem& option, const QRect& area, const DataCell& cell,
                       Qt::Alignment alignment) const;
    void paintPhone(QPainter& painter, const QStyleOptionViewItem& option, const QRect& area, const QModelIndex& index) const;
    void paintUndialable(QPainter& painter, const QStyleOptionViewItem& option, const QRect& area,
                         const QString& written) const;
    void paintActions(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    bool phoneEvent(QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index);
    bool actionsEvent(QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index);
    // The icon button under `at` in the cell, or -1.
    int actionAt(const QStyleOptionViewItem& option, const QModelIndex& index, const QPoint& at) const;
    bool hasCallAction(const QModelIndex& index) const;
    bool isCallable(const DataCell& cell) const;

    const DataTableModel& m_model;
    QIcon m_callIcon;
    QIcon m_blockedIcon;
};

}  // namespace zelmo
