#pragma once

#include "shared/widgets/data_table_delegate.h"

namespace zelmo {

// Paints the audit log's "Action" cells: the action's icon in its colour, the label in semi-bold,
// under it in small grey text what the action was about (when the entry names it) and, for a
// sensitive action, a small amber mark right after the label whose tooltip says so (the cell's one
// marker action). Every other column is painted as any table's.
class AuditTableDelegate : public DataTableDelegate {
    Q_OBJECT
public:
    explicit AuditTableDelegate(const DataTableModel& model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    // Where the sensitive mark of an "Action" cell sits; empty when the cell has none.
    QRect markRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    const DataTableModel& m_rows;
};

}  // namespace zelmo
