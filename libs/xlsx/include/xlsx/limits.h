#pragma once

#include <QtGlobal>

namespace zelmo::xlsx {

// Bounds applied to an untrusted workbook. The row and column caps are the format's own; the size
// and cell caps keep a hostile file from exhausting memory or time.
struct Limits {
    // Inflated bytes of any one part.
    qint64 maxEntrySize = qint64(256) << 20;
    // Inflated bytes of all parts read from one workbook together.
    qint64 maxTotalSize = qint64(512) << 20;
    // Entries in the package's central directory.
    qint64 maxEntries = 10'000;
    qint64 maxRows = 1'048'576;
    qint64 maxColumns = 16'384;
    // Cell slots handed out by one sheet (each row counts its full width, gaps included), and also
    // the most shared strings a workbook may declare.
    qint64 maxCells = 5'000'000;
};

}  // namespace zelmo::xlsx
