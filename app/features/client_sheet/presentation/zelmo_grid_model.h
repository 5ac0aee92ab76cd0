#pragma once

#include "features/client_sheet/domain/zelmo_column.h"
#include "features/client_sheet/domain/zelmo_row.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <vector>

namespace zelmo {

// One day's sheet rows under the visible columns. Column 0 is the lead column (tick box and open
// button); column i + 1 shows sheet column i. A new row list is applied by row id as removals,
// moves, insertions and one dataChanged per changed row, never as a reset, so the view keeps its
// scroll position and only changed rows repaint. The shown texts are worked out once per row.
class ZelmoGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ZelmoGridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // New column definitions lay the table out afresh.
    void setColumns(std::vector<ZelmoColumn> columns);
    // Shows `rows` in their order (ids unique; a repeated id keeps its first row).
    void setRows(const std::vector<ZelmoRow>& rows);
    // The ticked rows' ids; only rows whose tick changes repaint.
    void setSelection(QStringList ids);

    const std::vector<ZelmoColumn>& columns() const { return m_columns; }
    const std::vector<ZelmoRow>& rows() const { return m_rows; }
    const QStringList& selection() const { return m_selection; }
    const ZelmoRow& rowAt(int row) const { return m_rows[static_cast<size_t>(row)]; }
    // The sheet column of a model column; index 0 (the lead column) has none.
    const ZelmoColumn* columnAt(int column) const;
    bool isSelected(int row) const { return m_selected.contains(rowAt(row).id); }
    // The shown text of a cell (a phone cell's number), without touching the value again.
    const QString& text(int row, int column) const;
    // The row showing `id`, or -1.
    int rowOf(const QString& id) const { return m_rowOfId.value(id, -1); }

private:
    QStringList textsOf(const ZelmoRow& row) const;
    void removeMissing(const QSet<QString>& wanted);
    // The target rows are the caller's: only inserted and changed rows are copied.
    void reorderSurvivors(const std::vector<const ZelmoRow*>& target);
    void insertNew(const std::vector<const ZelmoRow*>& target);
    void applyChanges(const std::vector<const ZelmoRow*>& target);
    void reindex();
    void repaintRow(int row);

    std::vector<ZelmoColumn> m_columns;
    std::vector<ZelmoRow> m_rows;
    std::vector<QStringList> m_texts;
    QHash<QString, int> m_rowOfId;
    QStringList m_selection;
    QSet<QString> m_selected;
};

}  // namespace zelmo
