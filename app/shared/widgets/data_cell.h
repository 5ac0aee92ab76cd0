#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>
#include <QVariant>

namespace zelmo {

// One small icon button of an actions cell. An action without an id is a plain marker: it shows its
// icon and tooltip and cannot be pressed.
struct CellAction {
    QString id;  // reported with the row's key when pressed
    QIcon icon;
    QString toolTip;
    bool enabled = true;

    bool operator==(const CellAction& other) const {
        return id == other.id && icon.cacheKey() == other.icon.cacheKey() && toolTip == other.toolTip &&
               enabled == other.enabled;
    }
};

// One cell of a DataTable row. Which fields count depends on the column's CellKind; the setters
// chain: DataCell(name).withSecondary(company).
struct DataCell {
    QString text;       // shown text; a phone column's number as stored
    QString secondary;  // twoLine: the small grey line below
    QColor color;       // pill: its colour; text: a colour of its own (the theme's text colour when unset)
    QIcon icon;         // pill and text: drawn before the label
    QVariant sortKey;   // sorts by this instead of the text (numbers, times)
    QString toolTip;    // shown as plain text
    bool blocked = false;  // phone: on the do-not-call list, struck through and not callable
    QList<CellAction> actions;  // actions: the buttons, in order

    DataCell() = default;
    // Implicit: a cell is its text unless told more.
    DataCell(QString shown) : text(std::move(shown)) {}

    DataCell& withSecondary(QString line) { secondary = std::move(line); return *this; }
    DataCell& withColor(QColor value) { color = std::move(value); return *this; }
    DataCell& withIcon(QIcon value) { icon = std::move(value); return *this; }
    DataCell& sortBy(QVariant key) { sortKey = std::move(key); return *this; }
    DataCell& withToolTip(QString tip) { toolTip = std::move(tip); return *this; }
    DataCell& markBlocked(bool isBlocked = true) { blocked = isBlocked; return *this; }
    DataCell& withActions(QList<CellAction> buttons) { actions = std::move(buttons); return *this; }

    bool operator==(const DataCell& other) const {
        return text == other.text && secondary == other.secondary && color == other.color &&
               icon.cacheKey() == other.icon.cacheKey() && sortKey == other.sortKey && toolTip == other.toolTip &&
               blocked == other.blocked && actions == other.actions;
    }
};

}  // namespace zelmo
