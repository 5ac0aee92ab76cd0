/*
 * Holds the sheet's rows and columns together with the ready text of each data cell, so painting
 * need not format values. setRows() turns the held rows into a new list by id through four steps,
 * each relying on the state the one before leaves. m_rows and m_texts run in parallel, and
 * m_rowOfId gives an id's position, so a change of row positions has to end in reindex(). Column 0
 * is the lead column without text; column n shows definition n - 1.
 */
#include "features/client_sheet/presentation/zelmo_grid_model.h"

#include "features/client_sheet/presentation/zelmo_grid_display.h"

#include <utility>

namespace zelmo {

ZelmoGridModel::ZelmoGridModel(QObject* parent) : QAbstractTableModel(parent) {}

int ZelmoGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ZelmoGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size()) + 1;
}

QVariant ZelmoGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole || index.column() == 0) {
        return {};
    }
    return text(index.row(), index.column());
}

QVariant ZelmoGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    const ZelmoColumn* column = columnAt(section);
    return column ? QVariant(column->label) : QVariant(QString());
}

// The pointer leads into m_columns, so it must not be kept across setColumns().
const ZelmoColumn* ZelmoGridModel::columnAt(int column) const {
    if (column < 1 || column > static_cast<int>(m_columns.size())) {
        return nullptr;
    }
    return &m_columns[static_cast<size_t>(column - 1)];
}

// Unchecked: the row must exist and the column must be 1 or more, as the lead column has no text.
const QString& ZelmoGridModel::text(int row, int column) const {
    return m_texts[static_cast<size_t>(row)][column - 1];
}

QStringList ZelmoGridModel::textsOf(const ZelmoRow& row) const {
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(m_columns.size()));
    for (const ZelmoColumn& column : m_columns) {
        texts.append(column.type == ZelmoColumnType::phone ? ZelmoGridDisplay::phoneNumber(row, column)
                                                           : ZelmoGridDisplay::_display(row.cell(column), column, row));
    }
    return texts;
}

void ZelmoGridModel::setColumns(std::vector<ZelmoColumn> columns) {
    // A reset makes views drop their selection and current cell, so an unchanged list must not
    // cause one.
    if (columns == m_columns) {
        return;
    }
    beginResetModel();
    m_columns = std::move(columns);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        m_texts[i] = textsOf(m_rows[i]);
    }
    endResetModel();
}

// A repeated id keeps its first row only: a, b, a becomes a, b. The target list points into the
// caller's rows, so these must stay unchanged until the last step is done.
void ZelmoGridModel::setRows(const std::vector<ZelmoRow>& rows) {
    std::vector<const ZelmoRow*> target;
    target.reserve(rows.size());
    QSet<QString> wanted;
    wanted.reserve(static_cast<qsizetype>(rows.size()));
    for (const ZelmoRow& row : rows) {
        if (!wanted.contains(row.id)) {
            wanted.insert(row.id);
            target.push_back(&row);
        }
    }
    removeMissing(wanted);
    reorderSurvivors(target);
    insertNew(target);
    applyChanges(target);
}

// Works from the bottom up in runs, so row numbers still to be visited stay valid. With a to e
// held and a and d wanted, it removes row 4, then rows 1 to 2.
void ZelmoGridModel::removeMissing(const QSet<QString>& wanted) {
    for (int last = static_cast<int>(m_rows.size()) - 1; last >= 0;) {
        if (wanted.contains(m_rows[static_cast<size_t>(last)].id)) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !wanted.contains(m_rows[static_cast<size_t>(first - 1)].id)) {
            --first;
        }
        beginRemoveRows({}, first, last);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        m_texts.erase(m_texts.begin() + first, m_texts.begin() + last + 1);
        endRemoveRows();
        last = first - 1;
    }
    reindex();
}

// Runs after removeMissing(), so each held row is in the target and the order is a full
// permutation. With a, b, c held and c, x, a, b wanted, the order is 2, 0, 1 and x is left to
// insertNew().
void ZelmoGridModel::reorderSurvivors(const std::vector<const ZelmoRow*>& target) {
    std::vector<int> order;  // old row numbers in their new order
    order.reserve(m_rows.size());
    for (const ZelmoRow* row : target) {
        if (const int at = rowOf(row->id); at >= 0) {
            order.push_back(at);
        }
    }
    bool inPlace = true;
    for (size_t i = 0; i < order.size(); ++i) {
        inPlace = inPlace && order[i] == static_cast<int>(i);
    }
    if (inPlace) {
        return;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> newRowOf(order.size());
    std::vector<ZelmoRow> rows;
    std::vector<QStringList> texts;
    for (size_t i = 0; i < order.size(); ++i) {
        newRowOf[static_cast<size_t>(order[i])] = static_cast<int>(i);
        rows.push_back(std::move(m_rows[static_cast<size_t>(order[i])]));
        texts.push_back(std::move(m_texts[static_cast<size_t>(order[i])]));
    }
    m_rows = std::move(rows);
    m_texts = std::move(texts);
    QModelIndexList after;
    // Persistent indexes, which views use for things like the current cell, have to follow their
    // row to its new number; both lists must match entry by entry.
    for (const QModelIndex& index : before) {
        after.append(index.isValid() ? createIndex(newRowOf[static_cast<size_t>(index.row())], index.column()) : index);
    }
    changePersistentIndexList(before, after);
    reindex();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// The survivors already stand in target order, so everything before i matches the target and i is
// also the insert position. With a, d held and a, b, c, d wanted, rows 1 to 2 go in at once. Until
// reindex() the map's positions are out of date, so only its ids are consulted.
void ZelmoGridModel::insertNew(const std::vector<const ZelmoRow*>& target) {
    for (size_t i = 0; i < target.size();) {
        if (m_rowOfId.contains(target[i]->id)) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < target.size() && !m_rowOfId.contains(target[end]->id)) {
            ++end;
        }
        beginInsertRows({}, static_cast<int>(i), static_cast<int>(end) - 1);
        for (size_t j = i; j < end; ++j) {
            m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(j), *target[j]);
            m_texts.insert(m_texts.begin() + static_cast<std::ptrdiff_t>(j), textsOf(*target[j]));
        }
        endInsertRows();
        i = end;
    }
    reindex();
}

// Row i now has the same id in both lists, so a plain comparison finds the edited rows, and only
// those are worked out and repainted.
void ZelmoGridModel::applyChanges(const std::vector<const ZelmoRow*>& target) {
    for (size_t i = 0; i < target.size(); ++i) {
        if (m_rows[i] == *target[i]) {
            continue;
        }
        m_texts[i] = textsOf(*target[i]);
        m_rows[i] = *target[i];
        repaintRow(static_cast<int>(i));
    }
}

void ZelmoGridModel::setSelection(QStringList ids) {
    const QSet<QString> selected(ids.cbegin(), ids.cend());
    // Ids in just one of the two sets: going from a, b to b, c repaints a and c. Ids without a row
    // stay selected but need no repaint.
    const QSet<QString> changed = (selected - m_selected) + (m_selected - selected);
    m_selection = std::move(ids);
    m_selected = selected;
    for (const QString& id : changed) {
        if (const int row = rowOf(id); row >= 0) {
            repaintRow(row);
        }
    }
}

void ZelmoGridModel::repaintRow(int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); }

void ZelmoGridModel::reindex() {
    m_rowOfId.clear();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        m_rowOfId.insert(m_rows[i].id, static_cast<int>(i));
    }
}

}  // namespace zelmo
