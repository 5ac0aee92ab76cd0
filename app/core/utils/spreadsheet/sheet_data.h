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

    // The first 10 rows (all of them when there are fewer), as a view that cannot grow. It points
    // into this object, hence no preview of a temporary.
    std::span<const QStringList> preview() const&;
    std::span<const QStringList> preview() const&& = delete;
};

}  // namespace zelmo
