/*
 * Exposes the leading rows as a span over the list's own storage, copying nothing.
 */
#include "core/utils/spreadsheet/sheet_data.h"

#include <algorithm>

namespace zelmo {

namespace {
constexpr qsizetype kPreviewRows = 10;
}

std::span<const QStringList> SheetData::preview() const& {
    return {rows.constData(), size_t(std::min(rows.size(), kPreviewRows))};
}

}  // namespace zelmo
