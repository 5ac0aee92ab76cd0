#pragma once

#include <QColor>

#include <initializer_list>

namespace zelmo {

// The legibility of text on a ground, as the accessibility guidelines measure it: the ratio of the
// two colours' relative luminances (1 to 21). Body text needs 4.5.
class Contrast {
public:
    Contrast() = delete;

    static constexpr qreal kText = 4.5;

    // A translucent `ink` counts as drawn over `ground`.
    static qreal ratio(const QColor& ink, const QColor& ground);
    // `ink` itself where it reads at `least` on every ground; otherwise the nearest shade of it that
    // does, lighter on dark grounds and darker on light ones.
    static QColor readable(const QColor& ink, std::initializer_list<QColor> grounds, qreal least = kText);
};

}  // namespace zelmo
