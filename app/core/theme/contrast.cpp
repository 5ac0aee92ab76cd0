/*
 * Measures how an ink stands out from a ground and, where it falls short, looks for a shade that
 * passes. ratio flattens a translucent ink onto the ground before comparing luminances; readable
 * asks ratio about every ground and blends the ink stepwise towards white or black.
 */
#include "core/theme/contrast.h"

#include <algorithm>
#include <cmath>

namespace zelmo {
namespace {

// Undoes the sRGB curve, because luminance is a weighted sum of linear light.
qreal channel(qreal value) { return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4); }

qreal luminance(const QColor& color) {
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

QColor over(const QColor& ink, const QColor& ground) {
    const qreal a = ink.alphaF();
    return QColor::fromRgbF(float(ink.redF() * a + ground.redF() * (1 - a)), float(ink.greenF() * a + ground.greenF() * (1 - a)),
                            float(ink.blueF() * a + ground.blueF() * (1 - a)));
}

QColor mix(const QColor& from, const QColor& to, qreal amount) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * amount),
                            float(from.greenF() + (to.greenF() - from.greenF()) * amount),
                            float(from.blueF() + (to.blueF() - from.blueF()) * amount),
                            float(from.alphaF() + (1 - from.alphaF()) * amount));
}

}  // namespace

qreal Contrast::ratio(const QColor& ink, const QColor& ground) {
    // The 0.05 on both sides keeps black from dividing by zero: white on black gives 1.05 / 0.05 =
    // 21.
    const qreal a = luminance(over(ink, ground)) + 0.05;
    const qreal b = luminance(ground) + 0.05;
    return std::max(a, b) / std::min(a, b);
}

QColor Contrast::readable(const QColor& ink, std::initializer_list<QColor> grounds, qreal least) {
    const auto reads = [&](const QColor& candidate) {
        return std::all_of(grounds.begin(), grounds.end(), [&](const QColor& ground) { return ratio(candidate, ground) >= least; });
    };
    if (grounds.size() == 0 || reads(ink)) {
        return ink;
    }
    qreal darkness = 0;
    for (const QColor& ground : grounds) {
        // Each ground has one vote, and a tie goes to black. Near 0.18 white and black contrast
        // about equally: 1.05 / 0.23 and 0.23 / 0.05 are both about 4.6.
        darkness += luminance(ground) < 0.18 ? 1 : -1;
    }
    // Towards white on dark grounds, towards black on light ones, in small steps keeping the hue.
    const QColor end = darkness > 0 ? QColor(Qt::white) : QColor(Qt::black);
    for (int step = 1; step <= 20; ++step) {
        const QColor shade = mix(ink, end, step / 20.0);
        if (reads(shade)) {
            return shade;
        }
    }
    // Even the pure end colour missed `least` on some ground, as can happen when dark and light
    // grounds are mixed.
    return end;
}

}  // namespace zelmo
