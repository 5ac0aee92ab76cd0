#pragma once

#include "features/calls/presentation/recording_tile.h"

#include <QAbstractListModel>

#include <vector>

namespace zelmo {

// The rows of the recordings list, in the order of the loaded list. The display role gives the title,
// the tooltip role the play button's tooltip; the delegate reads the whole tile.
class RecordingTileModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setTiles(std::vector<RecordingTile> tiles);
    const RecordingTile& tile(int row) const { return m_tiles.at(size_t(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<RecordingTile> m_tiles;
};

}  // namespace zelmo
