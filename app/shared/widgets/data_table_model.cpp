/*
 * Holds the table's rows and turns each new list into the smallest signals that views can follow.
 * setRows drops repeated keys, sorts the list, then removes, reorders, inserts and updates, each
 * step relying on what the one before it left. sort and setRows share lessThan for comparing and
 * permute for moving rows. The key lookup behind rowOf is rebuilt after every change of row
 * positions, because the later steps find rows through it.
 */
#include "shared/widgets/data_table_model.h"

#include <QTextDocument>

#include <algorithm>
#include <numeric>

namespace zelmo {

DataTableModel::DataTableModel(QList<DataColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns)) {}

int DataTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int DataTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataTableModel::data(const QModelIndex& index, int role) const {
    // A row may hold fewer cells than there are columns; the missing ones read as empty. cell()
    // makes no such check, so this has to come first.
    if (!index.isValid() || index.column() >= m_rows[index.row()].cells.size()) {
        return {};
    }
    const DataCell& value = cell(index);
    switch (role) {
    case Qt::DisplayRole:
        return value.text;
    case Qt::ToolTipRole:
        // Tool tips read markup when they look like it; user text is shown as written.
        return value.toolTip.isEmpty() ? QVariant() : QVariant(Qt::convertFromPlainText(value.toolTip));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_columns[index.column()].alignment | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant DataTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        const QString title = m_columns[section].title.toUpper();
        if (section != m_sortColumn) {
            return title;
        }
        // The order mark goes on the side away from the cells' text, so it never covers the title.
        const QString mark = m_sortOrder == Qt::AscendingOrder ? QStringLiteral("\u2191") : QStringLiteral("\u2193");
        // A right-aligned "Amount" sorted upwards reads "↑ AMOUNT", a left-aligned "Name" reads
        // "NAME ↑".
        return m_columns[section].alignment & Qt::AlignRight ? mark + u' ' + title : title + u' ' + mark;
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(m_columns[section].alignment | Qt::AlignVCenter);
    }
    return {};
}

// Compares in ascending order only; callers swap the arguments for descending. m_sortColumn must
// be set and both rows need a cell in that column. Text decides, ignoring case, only when neither
// cell has a sort key.
bool DataTableModel::lessThan(const DataRow& a, const DataRow& b) const {
    const DataCell& left = a.cells.at(m_sortColumn);
    const DataCell& right = b.cells.at(m_sortColumn);
    if (left.sortKey.isValid() && right.sortKey.isValid()) {
        return QVariant::compare(left.sortKey, right.sortKey) == QPartialOrdering::Less;
    }
    if (left.sortKey.isValid() != right.sortKey.isValid()) {
        return left.sortKey.isValid();  // rows without a key go last
    }
    return QString::compare(left.text, right.text, Qt::CaseInsensitive) < 0;
}

void DataTableModel::sortList(QList<DataRow>& rows) const {
    if (m_sortColumn < 0) {
        return;
    }
    // Stable both ways, so rows that compare equal keep the order they came in.
    if (m_sortOrder == Qt::AscendingOrder) {
        std::stable_sort(rows.begin(), rows.end(), [this](const DataRow& a, const DataRow& b) { return lessThan(a, b); });
    } else {
        std::stable_sort(rows.begin(), rows.end(), [this](const DataRow& a, const DataRow& b) { return lessThan(b, a); });
    }
}

void DataTableModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= m_columns.size() || !m_columns[column].sortable) {
        return;
    }
    m_sortColumn = column;
    m_sortOrder = order;
    // All headers are announced, since the mark also disappears from the column sorted before.
    emit headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
    // Row numbers are sorted instead of the rows, because permute needs to know where each row
    // came from to move persistent indexes along.
    QList<int> sequence(m_rows.size());
    std::iota(sequence.begin(), sequence.end(), 0);
    const auto less = [this](int a, int b) { return lessThan(m_rows[a], m_rows[b]); };
    if (order == Qt::AscendingOrder) {
        std::stable_sort(sequence.begin(), sequence.end(), less);
    } else {
        std::stable_sort(sequence.begin(), sequence.end(), [&less](int a, int b) { return less(b, a); });
    }
    permute(sequence);
}

void DataTableModel::setRows(QList<DataRow> rows) {
    QList<DataRow> target;
    target.reserve(rows.size());
    QHash<QString, int> wanted;
    wanted.reserve(rows.size());
    for (DataRow& row : rows) {
        if (!wanted.contains(row.key)) {
            // Later steps use only the keys of this hash; the positions stored here are from
            // before sorting.
            wanted.insert(row.key, int(target.size()));
            target.append(std::move(row));
        }
    }
    sortList(target);
    // The order of these steps matters. After the removal every remaining row is in the target,
    // after the reordering they follow its order, and after the insertion both lists have the same
    // key at each position, so the last step can compare them row by row.
    removeMissing(wanted);
    reorderSurvivors(target);
    insertNew(target);
    applyChanges(target);
}

// With rows a b c d e and only a and d wanted, e goes first as run 4 to 4, then b and c together
// as run 1 to 2.
void DataTableModel::removeMissing(const QHash<QString, int>& wanted) {
    // From the bottom up, one signal per run of adjacent rows, so row numbers above stay valid.
    int last = int(m_rows.size()) - 1;
    while (last >= 0) {
        if (wanted.contains(m_rows[last].key)) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !wanted.contains(m_rows[first - 1].key)) {
            --first;
        }
        beginRemoveRows({}, first, last);
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
        last = first - 1;
    }
    reindex();
}

// Rows a b c and target c x a b give the order 2, 0, 1; x is new and skipped. An order that is
// already ascending means nothing moved, so no layout signal is sent.
void DataTableModel::reorderSurvivors(const QList<DataRow>& target) {
    QList<int> order;
    order.reserve(m_rows.size());
    for (const DataRow& row : target) {
        const int old = rowOf(row.key);
        if (old >= 0) {
            order.append(old);
        }
    }
    if (!std::is_sorted(order.begin(), order.end())) {
        permute(order);
    }
}

void DataTableModel::insertNew(const QList<DataRow>& target) {
    // The survivors are in target order now; each run of new rows goes in where the target has it.
    int at = 0;
    while (at < target.size()) {
        if (rowOf(target[at].key) >= 0) {
            ++at;
            continue;
        }
        int end = at;
        while (end < target.size() && rowOf(target[end].key) < 0) {
            ++end;
        }
        // Everything before this position already matches the target, so the target position is
        // also the model row. With rows a b and target a x y b, x and y go in as rows 1 to 2.
        beginInsertRows({}, at, end - 1);
        m_rows.insert(at, end - at, DataRow{});
        for (int r = at; r < end; ++r) {
            m_rows[r] = target[r];
        }
        // Done before the end signal, so that views reacting to it already find the new rows by
        // key. The loop's own lookups depend on it too.
        reindex();
        endInsertRows();
        at = end;
    }
}

// Needs both lists to have the same length and keys. Adjacent changed rows share one signal across
// all columns; rows just inserted compare equal and are passed over.
void DataTableModel::applyChanges(const QList<DataRow>& target) {
    const int last = int(m_columns.size()) - 1;
    int r = 0;
    while (r < target.size()) {
        if (m_rows[r] == target[r]) {
            ++r;
            continue;
        }
        const int first = r;
        while (r < target.size() && !(m_rows[r] == target[r])) {
            m_rows[r] = target[r];
            ++r;
        }
        emit dataChanged(index(first, 0), index(r - 1, last));
    }
}

// The order must name every current row exactly once, as rows are moved out of the old list and
// one left out would be lost. For 2, 0, 1 the old row 2 becomes row 0, row 0 becomes 1 and row 1
// becomes 2.
void DataTableModel::permute(const QList<int>& order) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<int> newRowOf(order.size());
    QList<DataRow> rows;
    rows.reserve(order.size());
    for (int to = 0; to < order.size(); ++to) {
        newRowOf[order[to]] = to;
        rows.append(std::move(m_rows[order[to]]));
    }
    m_rows = std::move(rows);
    // Read only after the layout signal above, because views may create persistent indexes in
    // answer to it.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        after.append(this->index(newRowOf[index.row()], index.column()));
    }
    changePersistentIndexList(before, after);
    reindex();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void DataTableModel::reindex() {
    m_rowOfKey.clear();
    m_rowOfKey.reserve(m_rows.size());
    for (int r = 0; r < m_rows.size(); ++r) {
        m_rowOfKey.insert(m_rows[r].key, r);
    }
}

}  // namespace zelmo
