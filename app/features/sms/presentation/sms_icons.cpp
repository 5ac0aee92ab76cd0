/*
 * Builds the line icons of the messaging pages from vector strokes. glyphFor() turns an enumerator
 * into an IconGlyph made of lines, circles and dots, and icon() wraps that shape and a colour in a
 * StrokeIconEngine for a QIcon. named() looks a status name up in a fixed table and goes on
 * through icon(), or draws a plain circle when the table has no such name. Apart from that table
 * nothing is kept between calls, so asking twice for one glyph builds two engines.
 */
#include "features/sms/presentation/sms_icons.h"

#include "shared/widgets/icon_glyph.h"
#include "shared/widgets/stroke_icon_engine.h"

#include <QHash>

namespace zelmo {
namespace {

using Glyph = SmsIcons::Glyph;

void plane(IconGlyph& g) { g.polygon({{3, 4}, {21, 12}, {3, 20}, {6, 12}}); }

// The tail hangs 4 units below the box, so a caller has to leave that room: a box from y 3.5 with
// height 13.5 ends at 17 and its tail at 21.
void bubble(IconGlyph& g, QRectF box) {
    g.body.addRoundedRect(box, 3, 3);
    g.polyline({{box.left() + 4, box.bottom()}, {box.left() + 3, box.bottom() + 4}, {box.left() + 8, box.bottom()}});
}

IconGlyph glyphFor(Glyph glyph) {
    IconGlyph g;
    switch (glyph) {
    case Glyph::send:
        plane(g);
        g.line({6, 12}, {12, 12});
        break;
    case Glyph::scheduleSend:
        g.polygon({{3, 4}, {15, 9.5}, {3, 15}, {5.5, 9.5}});
        g.circle({17, 17}, 4.5);
        g.polyline({{17, 15}, {17, 17}, {18.5, 18}});
        break;
    case Glyph::schedule:
        g.circle({12, 12}, 9);
        g.polyline({{12, 7}, {12, 12}, {15.5, 14}});
        break;
    case Glyph::event:
        g.rect({4, 5, 16, 15}, 2);
        g.line({4, 9.5}, {20, 9.5});
        g.line({8, 3}, {8, 6.5});
        g.line({16, 3}, {16, 6.5});
        g.dot({15.5, 15});
        break;
    case Glyph::done:
        g.polyline({{5, 12.5}, {10, 17.5}, {19.5, 7}});
        break;
    case Glyph::doneAll:
        g.polyline({{2, 12.5}, {7, 17.5}, {16, 7}});
        // The second check leaves out its short leg, which would run into the long stroke of the
        // first.
        g.polyline({{11.5, 17.5}, {21.5, 7}});
        break;
    case Glyph::errorOutline:
        g.circle({12, 12}, 9);
        g.line({12, 7}, {12, 13});
        g.dot({12, 16.5});
        break;
    case Glyph::block:
        g.circle({12, 12}, 9);
        // The bar ends on the circle itself: 12 - 9 × 0.707 is about 5.6, and 12 + 9 × 0.707 about
        // 18.4.
        g.line({5.6, 5.6}, {18.4, 18.4});
        break;
    case Glyph::document:
        g.polygon({{6, 3}, {14, 3}, {19, 8}, {19, 21}, {6, 21}});
        g.line({9, 12}, {16, 12});
        g.line({9, 16}, {16, 16});
        break;
    case Glyph::forum:
        bubble(g, {2.5, 3, 13, 10});
        // The rear bubble is an open line that stops short of the front one, whose box ends at x
        // 15.5 and y 13, so the two outlines do not cross.
        g.polyline({{18.5, 8}, {21.5, 8}, {21.5, 17}, {19.5, 17}, {19.5, 20.5}, {16, 17}, {9, 17}, {9, 15}});
        break;
    case Glyph::sms:
        bubble(g, {3, 3.5, 18, 13.5});
        // The dots sit at the middle of the box's height: 3.5 + 13.5 / 2 = 10.25.
        g.dot({8, 10.25}, 1.2);
        g.dot({12, 10.25}, 1.2);
        g.dot({16, 10.25}, 1.2);
        break;
    case Glyph::chatBubble:
        bubble(g, {3, 3.5, 18, 13.5});
        break;
    case Glyph::newComment:
        bubble(g, {3, 3.5, 18, 13.5});
        g.line({12, 6.5}, {12, 14});
        g.line({8.25, 10.25}, {15.75, 10.25});
        break;
    case Glyph::bin:
        g.line({4, 6.5}, {20, 6.5});
        g.polyline({{9.5, 6.5}, {9.5, 3.5}, {14.5, 3.5}, {14.5, 6.5}});
        g.polygon({{6, 6.5}, {18, 6.5}, {17, 20.5}, {7, 20.5}});
        break;
    case Glyph::back:
        g.line({4.5, 12}, {20, 12});
        g.polyline({{11, 5}, {4, 12}, {11, 19}});
        break;
    case Glyph::search:
        g.circle({10.5, 10.5}, 6.5);
        g.line({15.2, 15.2}, {20.5, 20.5});
        break;
    case Glyph::close:
        g.line({6, 6}, {18, 18});
        g.line({18, 6}, {6, 18});
        break;
    }
    // The switch has no default, so an enumerator added without a case would arrive here as an
    // empty glyph.
    return g;
}

}  // namespace

// QIcon takes ownership of the engine, so nobody deletes it here.
QIcon SmsIcons::icon(Glyph glyph, const QColor& color) { return QIcon(new StrokeIconEngine(glyphFor(glyph), color)); }

QIcon SmsIcons::named(const QString& name, const QColor& color) {
    // Built on the first call and shared afterwards. A glyph missing from this table, such as the
    // forum one, cannot be reached by name and gets the circle.
    static const QHash<QString, Glyph> glyphs{
        {QStringLiteral("schedule"), Glyph::schedule}, {QStringLiteral("event"), Glyph::event},
        {QStringLiteral("send"), Glyph::send},         {QStringLiteral("done"), Glyph::done},
        {QStringLiteral("done_all"), Glyph::doneAll},  {QStringLiteral("error_outline"), Glyph::errorOutline},
        {QStringLiteral("block"), Glyph::block},
    };
    if (const auto found = glyphs.constFind(name); found != glyphs.constEnd()) {
        return icon(*found, color);
    }
    IconGlyph circle;
    circle.circle({12, 12}, 8);
    return QIcon(new StrokeIconEngine(circle, color));
}

}  // namespace zelmo
