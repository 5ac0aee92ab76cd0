#pragma once

#include "core/utils/spreadsheet/sheet_data.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zelmo {

// Reads an uploaded .csv (or .txt) file or .xlsx workbook into a plain table of text. Every failure
// is an AppFailure.
class SpreadsheetReader {
public:
    SpreadsheetReader() = delete;

    // The file name's ending picks the reader: .csv and .txt as comma-separated text, .xlsx and .xls
    // as a workbook (an old binary .xls then fails like any damaged file).
    static SheetData read(const QByteArray& bytes, const QString& fileName);
    // Index of the header that best fits one of `candidates` (aliases of one field), or -1. Names
    // are compared lower-cased with everything but a-z and 0-9 removed: an exact match anywhere wins
    // over a partial one (either name containing the other) earlier on.
    static int guessColumn(const QStringList& headers, const QStringList& candidates);

private:
    static SheetData readCsv(const QByteArray& bytes);
    static SheetData readExcel(const QByteArray& bytes);
};

}  // namespace zelmo
