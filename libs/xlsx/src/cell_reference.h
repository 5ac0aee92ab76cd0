#pragma once

#include <QStringView>

namespace zelmo::xlsx {

// An A1-style cell reference ("B7", "XFD1048576").
class CellReference {
public:
    CellReference() = delete;

    // Zero-based column of the reference; -1 when it is not a reference. Absurdly long letter runs
    // saturate instead of overflowing, so the caller's column bound refuses them.
    static qint64 column(QStringView reference);
};

}  // namespace zelmo::xlsx
