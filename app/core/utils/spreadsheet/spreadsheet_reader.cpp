/*
 * Turns an uploaded file into a table of text and matches its headers to known fields. The file
 * name's ending, in any letter case, picks the CSV or the workbook path. Both pull rows from a
 * reader one by one and push them, with their row numbers, into a SheetDataBuilder, which handles
 * blank rows, headers and width. Column guessing works apart from this, on header names alone.
 */
#include "core/utils/spreadsheet/spreadsheet_reader.h"

#include "core/errors/as_app_failure.h"
#include "core/utils/spreadsheet/csv_reader.h"
#include "core/utils/spreadsheet/sheet_data_builder.h"
#include "core/utils/spreadsheet/workbook_cell_text.h"
#include "xlsx/workbook.h"

namespace zelmo {

namespace {

// Lower-casing comes first, as capitals would otherwise be dropped: "E-mail Address" gives
// "emailaddress". A name without ASCII letters or digits gives an empty string.
QString normalised(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (const QChar c : name.toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
            out.append(c);
        }
    }
    return out;
}

}  // namespace

SheetData SpreadsheetReader::read(const QByteArray& bytes, const QString& fileName) {
    const QString name = fileName.toLower();
    if (name.endsWith(u".csv") || name.endsWith(u".txt")) {
        return readCsv(bytes);
    }
    if (name.endsWith(u".xlsx") || name.endsWith(u".xls")) {
        return readExcel(bytes);
    }
    throw AppFailure(QStringLiteral("Unsupported file type. Upload a .xlsx or .csv export."));
}

SheetData SpreadsheetReader::readCsv(const QByteArray& bytes) {
    return readAsAppFailure([&bytes] {
        CsvReader csv(bytes);
        SheetDataBuilder builder;
        builder.reserve(bytes.count('\n') + 1);  // no fewer than the rows there will be
        QStringList cells;
        while (csv.next(cells)) {
            // The list can be moved away each time because the reader starts every row with a
            // fresh one.
            builder.addRow(std::move(cells), csv.rowNumber());
        }
        return std::move(builder).build();
    });
}

SheetData SpreadsheetReader::readExcel(const QByteArray& bytes) {
    return readAsAppFailure([&bytes] {
        xlsx::Workbook workbook(bytes);
        if (workbook.sheetNames().isEmpty()) {
            throw AppFailure(QStringLiteral("That workbook has no sheets."));
        }
        // Falling back to the first name relies on the check above that there is at least one
        // sheet.
        std::optional<xlsx::SheetReader> sheet =
            workbook.sheet(workbook.defaultSheetName().value_or(workbook.sheetNames().first()));
        // This call also loads the first row, so the loop below handles a row before it advances.
        if (!sheet || !sheet->next()) {
            throw AppFailure(QStringLiteral("That sheet is empty."));
        }
        SheetDataBuilder builder;
        do {
            QStringList cells;
            cells.reserve(qsizetype(sheet->row().size()));
            for (const std::optional<xlsx::Cell>& cell : sheet->row()) {
                // The rvalue overload trims in place, and hands back an already trimmed string as it is.
                cells.append(WorkbookCellText::of(cell).trimmed());
            }
            builder.addRow(std::move(cells), sheet->rowIndex() + 1);
        } while (sheet->next());
        return std::move(builder).build();
    });
}

int SpreadsheetReader::guessColumn(const QStringList& headers, const QStringList& candidates) {
    QStringList wanted;
    for (const QString& candidate : candidates) {
        const QString name = normalised(candidate);
        // An alias with nothing left after normalising would be "contained" in every header.
        if (!name.isEmpty() && !wanted.contains(name)) {
            wanted.append(name);
        }
    }
    QStringList names;
    names.reserve(headers.size());
    for (const QString& header : headers) {
        names.append(normalised(header));
    }
    // Exact matches get a full pass first: for the candidate "phone", headers "Phone Type" and
    // "Phone" give 1, not 0.
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (wanted.contains(names[i])) {
            return int(i);
        }
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        // An empty name is contained in every candidate, so it would match at once.
        if (names[i].isEmpty()) {
            continue;
        }
        for (const QString& candidate : wanted) {
            if (candidate.contains(names[i]) || names[i].contains(candidate)) {
                return int(i);
            }
        }
    }
    return -1;
}

}  // namespace zelmo
