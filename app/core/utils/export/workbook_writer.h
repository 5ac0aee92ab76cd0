#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <variant>
#include <vector>

namespace zelmo {

// Builds an .xlsx workbook of text and number cells (libxlsxwriter). Text is always stored as text,
// never as a formula, so a cell such as "=1+1" needs no guard here. Excel holds at most 32,767
// characters in a cell: longer texts are cut there rather than failing the whole export.
class WorkbookWriter {
public:
    // Empty, text or number.
    using Cell = std::variant<std::monostate, QString, double>;

    // Starts a sheet; rows go to the newest one. Excel's rules for names are applied: at most 31
    // characters, none of []:*?/\, not blank and not taken (a suffix " (2)" makes it unique).
    void addSheet(const QString& name);
    // Appends a row to the newest sheet, starting "Sheet1" when there is none.
    void addRow(QList<Cell> cells);

    // The encoded workbook. libxlsxwriter writes to files only: the workbook is written to a
    // temporary file in `folder`, read and removed. Throws AppFailure "Could not build the
    // workbook." when that fails.
    QByteArray encode(const QString& folder) const;

private:
    struct Sheet {
        QString name;
        std::vector<QList<Cell>> rows;
    };

    QString uniqueName(const QString& wanted) const;

    std::vector<Sheet> m_sheets;
};

}  // namespace zelmo
