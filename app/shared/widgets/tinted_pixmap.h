#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace zelmo {

// A one-colour icon's shape filled with `color`, `size` logical pixels at `devicePixelRatio`.
QPixmap tintedPixmap(const QIcon& icon, const QColor& color, QSize size, qreal devicePixelRatio);

}  // namespace zelmo
