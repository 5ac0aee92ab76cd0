/*
 * Draws the upload and download icons from vector shapes in code, each handed to a stroke engine
 * that the returned QIcon owns.
 */
#include "features/leads/presentation/lead_import_icons.h"

#include "shared/widgets/icon_glyph.h"
#include "shared/widgets/stroke_icon_engine.h"

namespace zelmo {

QIcon LeadImportIcons::upload(const QColor& color) {
    IconGlyph glyph;
    // Three overlapping shapes are merged into one outline. Winding fill keeps the overlaps solid;
    // the default odd-even rule would cut holes there.
    QPainterPath cloud;
    cloud.setFillRule(Qt::WindingFill);
    // The corner radius is half the height of 8.5, which makes the ends fully round.
    cloud.addRoundedRect(QRectF(3, 10.5, 18, 8.5), 4.25, 4.25);
    cloud.addEllipse(QPointF(9.5, 10), 4.6, 4.6);
    cloud.addEllipse(QPointF(15.2, 10.8), 3.6, 3.6);
    glyph.body = cloud.simplified();
    glyph.line({12, 19}, {12, 11.5});
    glyph.polyline({{9, 14.2}, {12, 11.2}, {15, 14.2}});
    return QIcon(new StrokeIconEngine(std::move(glyph), color));
}

QIcon LeadImportIcons::download(const QColor& color) {
    IconGlyph glyph;
    glyph.line({12, 3.5}, {12, 14.5});
    glyph.polyline({{7.5, 10.5}, {12, 15}, {16.5, 10.5}});
    glyph.polyline({{4, 15.5}, {4, 20}, {20, 20}, {20, 15.5}});
    return QIcon(new StrokeIconEngine(std::move(glyph), color));
}

}  // namespace zelmo
