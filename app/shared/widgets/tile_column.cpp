/*
 * Keeps tiles in one vertical layout without margins or spacing. The divider goes in before a
 * tile, so none trails the last one.
 */
#include "shared/widgets/tile_column.h"

#include "shared/widgets/divider_line.h"

#include <QVBoxLayout>

namespace zelmo {

TileColumn::TileColumn(QWidget* parent) : QWidget(parent), m_column(new QVBoxLayout(this)) {
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
}

void TileColumn::addTile(QWidget* tile) {
    if (m_column->count() > 0) {
        m_column->addWidget(new DividerLine);
    }
    m_column->addWidget(tile);
}

}  // namespace zelmo
