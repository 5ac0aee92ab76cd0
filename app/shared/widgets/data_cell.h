#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QVariant>

namespace zelmo {

// One cell of a DataTable row. Which fields count depends on the column's CellKind; the setters
// chain: DataCell(name).withSecondary(company).
struct DataCell {
    QString text;       // shown text; a phone column's number as stored
    QString secondary;  // twoLine: the small grey line below
    QColor color;       // pill: its colour; text: a colour of its own (the theme's text colour when unset)
    QIcon icon;         // pill: drawn before the label
    QVariant sortKey;   // sorts by this instead of the text (numbers, times)
    QString toolTip;    // shown as plain text
    bool blocked = false;  // phone: on the do-not-call list, struck through and not callable

    DataCell() = default;
    // Implicit: a cell is its text unless told more.
    DataCell(QString shown) : text(std::move(shown)) {}

    DataCell& withSecondary(QString line) { secondary = std::move(line); return *this; }
    DataCell& withColor(QColor value) { color = std::move(value); return *this; }
    DataCell& withIcon(QIcon value) { icon = std::move(value); return *this; }
    DataCell& sortBy(QVariant key) { sortKey = std::move(key); return *this; }
    DataCell& withToolTip(QString tip) { toolTip = std::move(tip); return *this; }
    DataCell& markBlocked(bool isBlocked = true) { blocked = isBlocked; return *this; }

    bool operator==(const DataCell& other) const {
        return text == other.text && secondary == other.secondary && color == other.color &&
               icon.cacheKey() == other.icon.cacheKey() && sortKey == other.sortKey && toolTip == other.toolTip &&
               blocked == other.blocked;
    }
};

}  // namespace zelmo
