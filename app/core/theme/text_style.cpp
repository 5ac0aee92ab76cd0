/*
 * Derives each text style from the application font as it is at the time of the call, so fonts
 * handed out earlier do not follow a later change.
 */
#include "core/theme/text_style.h"

#include <QGuiApplication>

namespace zelmo {
namespace {

QFont scaled(qreal factor, int weight) {
    QFont font = QGuiApplication::font();
    // The application font must be sized in points, since pointSizeF is -1 for one sized in
    // pixels. From 10 points, a factor of 1.7 gives 17.
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setWeight(QFont::Weight(weight));
    return font;
}

}  // namespace

QFont TextStyles::font(TextStyle style) {
    switch (style) {
    case TextStyle::Headline:
        return scaled(1.7, QFont::Bold);
    case TextStyle::Title:
        return scaled(1.1, QFont::Bold);
    case TextStyle::Body:
        break;
    case TextStyle::Strong:
        return scaled(1.0, QFont::DemiBold);
    case TextStyle::Caption:
        return scaled(0.88, QFont::Normal);
    case TextStyle::Overline: {
        QFont font = scaled(0.8, QFont::Bold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        return font;
    }
    case TextStyle::Figure:
        return scaled(1.6, QFont::Bold);
    }
    return scaled(1.0, QFont::Normal);
}

}  // namespace zelmo
