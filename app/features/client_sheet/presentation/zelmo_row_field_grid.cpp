/*
 * Turns a sheet row into clickable fields, one for each column that is not a phone column, in the
 * order the columns are given. Text and blank flag are worked out once in the constructor, so a
 * changed row needs a new grid. A click goes straight to the caller's `edit` function and changes
 * nothing here.
 */
#include "features/client_sheet/presentation/zelmo_row_field_grid.h"

#include "features/client_sheet/presentation/zelmo_grid_display.h"
#include "features/client_sheet/presentation/zelmo_row_field.h"
#include "shared/widgets/wrap_layout.h"

namespace zelmo {
namespace {

constexpr int kLineSpacing = 4;
constexpr int kFieldSpacing = 16;

}  // namespace

ZelmoRowFieldGrid::ZelmoRowFieldGrid(const ZelmoRow& row, const std::vector<ZelmoColumn>& columns, int fieldWidth,
                                     EditColumn edit, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new WrapLayout(kFieldSpacing, this, kLineSpacing);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const ZelmoColumn& column : columns) {
        if (column.type == ZelmoColumnType::phone) {
            continue;
        }
        auto* field = new ZelmoRowField(column.label, _display(column, row), _isBlank(column, row), fieldWidth);
        // The lambda keeps its own copies of `edit` and `column`, because a click comes long after
        // the constructor's arguments may be gone.
        connect(field, &ZelmoRowField::clicked, this, [edit, column] { edit(column); });
        layout->addWidget(field);
        m_fields << field;
    }
}

QString ZelmoRowFieldGrid::_display(const ZelmoColumn& column, const ZelmoRow& row) {
    if (column.type == ZelmoColumnType::agent) {
        return row.agentName.value_or(QString::fromLatin1(ZelmoGridDisplay::kBlank));
    }
    return ZelmoGridDisplay::_display(row.cell(column), column, row);
}

bool ZelmoRowFieldGrid::_isBlank(const ZelmoColumn& column, const ZelmoRow& row) {
    return ZelmoGridDisplay::_isBlank(row.cell(column));
}

}  // namespace zelmo
