/*
 * Hands a list of recording tiles to Qt views, swapping it as a whole inside a model reset and
 * answering text and tooltip roles from it.
 */
#include "features/calls/presentation/recording_tile_model.h"

namespace zelmo {

void RecordingTileModel::setTiles(std::vector<RecordingTile> tiles) {
    beginResetModel();
    m_tiles = std::move(tiles);
    endResetModel();
}

int RecordingTileModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_tiles.size()); }

QVariant RecordingTileModel::data(const QModelIndex& index, int role) const {
    // tile() uses vector::at(), which throws past the end, so an outdated row is turned away here.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const RecordingTile& row = tile(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.title;
    case Qt::ToolTipRole:
        return row.playToolTip();
    default:
        return {};
    }
}

}  // namespace zelmo
