#pragma once

#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace zelmo {

// A card's list of tiles: stacked edge to edge, a divider between two.
class TileColumn : public QWidget {
    Q_OBJECT
public:
    explicit TileColumn(QWidget* parent = nullptr);

    void addTile(QWidget* tile);

    // The tiles of kind `Tile` anywhere below `content` (none without content), in the order made.
    template <class Tile>
    static std::vector<Tile*> tilesIn(const QWidget* content) {
        std::vector<Tile*> tiles;
        if (content) {
            for (Tile* tile : content->findChildren<Tile*>()) {
                tiles.push_back(tile);
            }
        }
        return tiles;
    }

private:
    QVBoxLayout* m_column;
};

}  // namespace zelmo
