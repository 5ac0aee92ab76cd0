#pragma once

#include "shared/widgets/data_table_delegate.h"

#include <QHash>

namespace zelmo {

// Paints the numbers table: the number column as the formatted number above the number as stored
// (formatted when first painted, so filling a long table costs no formatting), the capabilities
// column as a row of small pills (the cell's text holds their labels separated by ", ") and every
// other column as the kit does.
class NumbersTableDelegate : public DataTableDelegate {
    Q_OBJECT
public:
    static constexpr int kPillGap = 4;

    NumbersTableDelegate(const DataTableModel& model, int numberColumn, int featuresColumn, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The first line of a number cell.
    QString shownNumber(const QString& e164) const;

private:
    void paintNumber(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintFeatures(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    const DataTableModel& m_rows;
    int m_numberColumn;
    int m_featuresColumn;
    mutable QHash<QString, QString> m_formatted;
};

}  // namespace zelmo
