/*
 * Helpers for the tests: one drains a sheet into a vector of rows, the others print cells and rows
 * in readable form.
 */
#include "sheet_rows.h"

#include <stdexcept>

namespace zelmo::xlsx::testing {

std::vector<SheetRow> readSheet(Workbook& workbook, const QString& name) {
    std::optional<SheetReader> sheet = workbook.sheet(name);
    // Throws instead of returning no rows, so that a misspelt name cannot pass for an empty sheet.
    if (!sheet) {
        throw std::logic_error("no such sheet");
    }
    std::vector<SheetRow> rows;
    while (sheet->next()) {
        rows.push_back({sheet->rowIndex(), sheet->row()});
    }
    return rows;
}

void PrintTo(const Cell& cell, std::ostream* out) {
    // Each text names the type, since 5 and 5.0 would otherwise both print as "5". A type added to
    // Cell needs its own overload here, or the visit fails to compile or picks one that the value
    // converts to.
    struct Printer {
        std::ostream* out;
        void operator()(std::monostate) const { *out << "(no value)"; }
        void operator()(const QString& text) const { *out << "text \"" << text.toStdString() << '"'; }
        void operator()(std::int64_t value) const { *out << "integer " << value; }
        void operator()(double value) const { *out << "real " << value; }
        void operator()(const QDate& date) const { *out << "date " << date.toString(Qt::ISODate).toStdString(); }
        void operator()(const QDateTime& value) const {
            *out << "date-time " << value.toString(Qt::ISODateWithMs).toStdString();
        }
        void operator()(std::chrono::milliseconds span) const { *out << "time " << span.count() << " ms"; }
        void operator()(bool value) const { *out << "boolean " << value; }
        void operator()(const ErrorValue& error) const { *out << "error " << error.code.toStdString(); }
    };
    std::visit(Printer{out}, cell);
}

void PrintTo(const SheetRow& row, std::ostream* out) {
    *out << "row " << row.index << ": [";
    // A cell missing from the row prints as "(absent)", unlike one that is there but holds
    // std::monostate, which prints as "(no value)".
    for (const std::optional<Cell>& cell : row.cells) {
        if (cell) {
            PrintTo(*cell, out);
        } else {
            *out << "(absent)";
        }
        *out << "; ";
    }
    *out << ']';
}

}  // namespace zelmo::xlsx::testing
