/*
 * Paints icons into pixmaps and judges them by their pixels. inkOf() reduces a pixmap to an Ink:
 * how many pixels were touched, the strongest opacity, and whether the solid pixels have the asked
 * colour. The tests compare these figures for name, code point, scale and disabled state.
 */
#include "shared/widgets/material_icons.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

using namespace zelmo;

namespace {

struct Ink {
    int pixels = 0;
    int strongestAlpha = 0;
    bool onlyColour = true;
};

Ink inkOf(const QPixmap& pixmap, const QColor& colour) {
    Ink ink;
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 0) {
                continue;
            }
            ++ink.pixels;
            ink.strongestAlpha = std::max(ink.strongestAlpha, pixel.alpha());
            // Only solid pixels are compared; on smoothed edges the colour can shift a little
            // through rounding with the alpha value.
            if (pixel.alpha() == 255 && pixel.rgb() != colour.rgb()) {
                ink.onlyColour = false;
            }
        }
    }
    return ink;
}

TEST(MaterialIconsTest, AGlyphByNameOrByCodePointPaintsTheSameShapeInTheAskedColour) {
    ASSERT_FALSE(MaterialIcons::family().isEmpty());
    const QColor red(0xFFC62828);
    const QImage byName = MaterialIcons::icon(u"phone", red).pixmap(QSize(48, 48)).toImage();
    const QImage byCodePoint = MaterialIcons::icon(char32_t(0xe0cd), red).pixmap(QSize(48, 48)).toImage();
    EXPECT_EQ(byName, byCodePoint);

    const Ink ink = inkOf(QPixmap::fromImage(byName), red);
    // More than a tenth of the area, 230 of 2304 pixels, must be painted, so two equal but empty
    // pictures cannot pass.
    EXPECT_GT(ink.pixels, 48 * 48 / 10);
    EXPECT_TRUE(ink.onlyColour);
}

TEST(MaterialIconsTest, IsDrawnAtTheScreensResolutionAndDimmedWhenDisabled) {
    const QIcon icon = MaterialIcons::icon(u"check_circle", Qt::black);
    const QPixmap scaled = icon.pixmap(QSize(24, 24), 1.5);
    // 24 logical pixels at a ratio of 1.5 make 36 device pixels.
    EXPECT_EQ(scaled.size(), QSize(36, 36));
    EXPECT_DOUBLE_EQ(scaled.devicePixelRatio(), 1.5);
    EXPECT_GT(inkOf(scaled, Qt::black).pixels, 36 * 36 / 10);

    const Ink normal = inkOf(icon.pixmap(QSize(24, 24), 1.0, QIcon::Normal), Qt::black);
    const Ink disabled = inkOf(icon.pixmap(QSize(24, 24), 1.0, QIcon::Disabled), Qt::black);
    EXPECT_EQ(normal.strongestAlpha, 255);
    // Dimming is read from the opacity: not even the strongest pixel may reach half of 255.
    EXPECT_LT(disabled.strongestAlpha, 128);
}

}  // namespace
