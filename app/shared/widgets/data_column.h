#pragma once

#include <QString>
#include <Qt>

namespace zelmo {

// How a DataTable column paints its cells.
enum class CellKind {
    text,     // one line, cut with an ellipsis
    twoLine,  // semi-bold text with a small grey line below
    pill,     // a status pill in the cell's colour, like AppPill
    phone,    // a formatted number and a call action at the end of the cell
    actions,  // a row of small icon buttons (DataCell::actions)
};

// A DataTable column, declared once: the heading, the width and how its cells look and sort. The
// setters chain: DataColumn("Phone", CellKind::phone).fixedWidth(150).
struct DataColumn {
    QString title;
    CellKind kind = CellKind::text;
    int width = 0;    // fixed width in pixels; 0 takes a share of what the fixed columns leave
    int stretch = 1;  // the share when the width is 0
    int least = 0;    // shared: the width it keeps however narrow the table (the table scrolls sideways)
    Qt::Alignment alignment = Qt::AlignLeft;
    bool sortable = false;
    bool compact = false;  // pill: the small form
    bool callAction = true;  // phone: the call button at the end (without it the number's menu is the way to call)

    DataColumn(QString heading, CellKind cellKind = CellKind::text) : title(std::move(heading)), kind(cellKind) {}

    DataColumn& fixedWidth(int pixels) { width = pixels; return *this; }
    DataColumn& share(int parts) { stretch = parts; return *this; }
    DataColumn& atLeast(int pixels) { least = pixels; return *this; }
    DataColumn& align(Qt::Alignment value) { alignment = value; return *this; }
    DataColumn& sortOnClick() { sortable = true; return *this; }
    DataColumn& compactPills() { compact = true; return *this; }
    DataColumn& withoutCallAction() { callAction = false; return *this; }
};

}  // namespace zelmo
