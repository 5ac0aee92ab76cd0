#pragma once

#include <QList>
#include <QStringList>

#include <span>

namespace zelmo {

// An uploaded table as plain text: named columns and data rows of exactly that width.
struct SheetData {
    // Never empty strings: a column without a name is called "Column N".
    QStringList headers;
    // Every row has as many cells as there are headers.
    QList<QStringList> rows;
    // Where each of `rows` stands in the file, counted from 1 as a spreadsheet program shows it: blank
    // lines the reader dropped still count. Empty when the rows came from elsewhere.
    QList<qint64> rowNumbers;

    // The first 10 rows (all of them when there are fewer), as a view that cannot grow. It points
    // into this object, hence no preview of a temporary.
    std::span<const QStringList> preview() const&;
    std::span<const QStringList> preview() const&& = delete;
};

}  // namespace zelmo
