#pragma once

#include <QToolButton>

namespace zelmo {

// A flat icon button at the end of a list tile (switch, edit, delete): a 20-pixel icon, and its tip
// as tooltip and as the name screen readers say.
class TileButton : public QToolButton {
    Q_OBJECT
public:
    TileButton(const QIcon& icon, const QString& tip, QWidget* parent = nullptr);
};

}  // namespace zelmo
