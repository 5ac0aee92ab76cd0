#pragma once

#include "shared/widgets/data_column.h"
#include "shared/widgets/data_row.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

namespace zelmo {

// The rows of a DataTable. A new list is applied by row key as removals, moves, insertions and
// changes of single rows, never as a reset, so that views keep their selection and scroll position
// and repaint only what changed. A chosen sort order stays in force across new lists.
class DataTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataTableModel(QList<DataColumn> columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    const QList<DataColumn>& columns() const { return m_columns; }
    const DataRow& row(int row) const { return m_rows[row]; }
    const DataCell& cell(const QModelIndex& index) const { return m_rows[index.row()].cells[index.column()]; }
    // The row showing `key`, or -1.
    int rowOf(const QString& key) const { return m_rowOfKey.value(key, -1); }
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // Shows `rows` (keys unique; a repeated key keeps its first row), in the sort order in force.
    void setRows(QList<DataRow> rows);

private:
    bool lessThan(const DataRow& a, const DataRow& b) const;
    void sortList(QList<DataRow>& rows) const;
    void removeMissing(const QHash<QString, int>& wanted);
    void reorderSurvivors(const QList<DataRow>& target);
    void insertNew(const QList<DataRow>& target);
    void applyChanges(const QList<DataRow>& target);
    // Moves the rows into `order` (old row numbers in their new order) and keeps persistent indexes on them.
    void permute(const QList<int>& order);
    void reindex();

    QList<DataColumn> m_columns;
    QList<DataRow> m_rows;
    QHash<QString, int> m_rowOfKey;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

}  // namespace zelmo
