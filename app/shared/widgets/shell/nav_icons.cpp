#include "shared/widgets/shell/nav_icons.h"

#include "shared/widgets/icon_glyph.h"
#include "shared/widgets/stroke_icon_engine.h"

#include <QHash>
#include <QLineF>
#include <QPainterPath>

#include <functional>

namespace zelmo {
namespace {

using Glyph = IconGlyph;
using Builder = std::function<void(Glyph&)>;

const QHash<QString, Builder>& builders() {
    static const QHash<QString, Builder> table = {
        {QStringLiteral("dashboard"),
         [](Glyph& g) {
             g.rect({3, 3, 8, 10}, 1.5);
             g.rect({13, 3, 8, 6}, 1.5);
             g.rect({13, 11, 8, 10}, 1.5);
             g.rect({3, 15, 8, 6}, 1.5);
         }},
        {QStringLiteral("schedule"),
         [](Glyph& g) {
             g.circle({12, 12}, 9);
             g.polyline({{12, 7}, {12, 12}, {15.5, 14}});
         }},
        {QStringLiteral("contacts"),
         [](Glyph& g) {
             g.rect({4, 3.5, 16, 17}, 2.5);
             g.details.addEllipse(QPointF(12, 10), 2.6, 2.6);
             g.details.moveTo(7.5, 17);
             g.details.cubicTo(8.5, 13.2, 15.5, 13.2, 16.5, 17);
         }},
        {QStringLiteral("filter_alt"),
         [](Glyph& g) { g.polygon({{3, 4}, {21, 4}, {14, 12.5}, {14, 19}, {10, 21}, {10, 12.5}}); }},
        {QStringLiteral("event_note"),
         [](Glyph& g) {
             g.rect({3, 5, 18, 16}, 2.5);
             g.line({3, 9.5}, {21, 9.5});
             g.line({8, 3}, {8, 6.5});
             g.line({16, 3}, {16, 6.5});
             g.line({7, 13.5}, {17, 13.5});
             g.line({7, 17}, {13, 17});
         }},
        {QStringLiteral("grid_view"),
         [](Glyph& g) {
             for (const QPointF corner : {QPointF(3, 3), QPointF(13, 3), QPointF(3, 13), QPointF(13, 13)}) {
                 g.rect({corner, QSizeF(8, 8)}, 1.5);
             }
         }},
        {QStringLiteral("dialpad"),
         [](Glyph& g) {
             for (const qreal y : {4.5, 10.0, 15.5}) {
                 for (const qreal x : {6.0, 12.0, 18.0}) {
                     g.dot({x, y}, 1.9);
                 }
             }
             g.dot({12, 21}, 1.9);
         }},
        {QStringLiteral("forum"),
         [](Glyph& g) {
             g.body.addRoundedRect(QRectF(2.5, 3, 13, 10), 2, 2);
             g.polygon({{5, 12.5}, {5, 16.5}, {9.5, 12.5}});
             g.body = g.body.simplified();
             g.polyline({{18, 8}, {21.5, 8}, {21.5, 21}, {18, 17.5}, {9, 17.5}, {9, 15.5}});
         }},
        {QStringLiteral("podcasts"),
         [](Glyph& g) {
             g.circle({12, 11}, 2.2);
             g.waves({12, 11}, {5.5, 9});
             g.line({12, 15}, {12, 21});
         }},
        {QStringLiteral("history"),
         [](Glyph& g) {
             g.details.arcMoveTo(QRectF(3.5, 3.5, 17, 17), 200);
             g.details.arcTo(QRectF(3.5, 3.5, 17, 17), 200, -340);
             g.polyline({{3.2, 5.2}, {3.8, 9.6}, {8, 8.8}});
             g.polyline({{12, 7.5}, {12, 12}, {15, 14}});
         }},
        {QStringLiteral("voicemail"),
         [](Glyph& g) {
             g.circle({6.5, 12}, 3.8);
             g.circle({17.5, 12}, 3.8);
             g.line({6.5, 15.8}, {17.5, 15.8});
         }},
        {QStringLiteral("sms"),
         [](Glyph& g) {
             g.body.addRoundedRect(QRectF(3, 4, 18, 13), 2.5, 2.5);
             g.polygon({{6, 16}, {6, 20.5}, {11, 16}});
             g.body = g.body.simplified();
             for (const qreal x : {8.0, 12.0, 16.0}) {
                 g.dot({x, 10.5}, 1.3);
             }
         }},
        {QStringLiteral("chat"),
         [](Glyph& g) {
             g.body.addRoundedRect(QRectF(3, 4, 18, 13), 2.5, 2.5);
             g.polygon({{6, 16}, {6, 20.5}, {11, 16}});
             g.body = g.body.simplified();
             g.line({7.5, 8.7}, {16.5, 8.7});
             g.line({7.5, 12.3}, {13.5, 12.3});
         }},
        {QStringLiteral("graphic_eq"),
         [](Glyph& g) {
             g.line({4, 10}, {4, 14});
             g.line({8, 6}, {8, 18});
             g.line({12, 3}, {12, 21});
             g.line({16, 7}, {16, 17});
             g.line({20, 10}, {20, 14});
         }},
        {QStringLiteral("insights"),
         [](Glyph& g) {
             g.polyline({{3, 18}, {9, 11.5}, {13, 15}, {20, 7}});
             for (const QPointF p : {QPointF(3, 18), QPointF(9, 11.5), QPointF(13, 15), QPointF(20, 7)}) {
                 g.dot(p, 1.8);
             }
         }},
        {QStringLiteral("person"), [](Glyph& g) { g.person(12, 7.5, 4, 8, 21); }},
        {QStringLiteral("person_add"),
         [](Glyph& g) {
             g.person(9.5, 8, 3.7, 7, 20.5);
             g.line({19, 5}, {19, 12});
             g.line({15.5, 8.5}, {22.5, 8.5});
         }},
        {QStringLiteral("group"),
         [](Glyph& g) {
             g.person(9, 8, 3.4, 6.5, 20);
             g.details.moveTo(15.5, 4.6);
             g.details.cubicTo(19.5, 5.6, 19.5, 10.4, 15.5, 11.4);
             g.details.moveTo(18.2, 14.4);
             g.details.cubicTo(20.4, 15.2, 21.5, 17, 21.5, 20);
         }},
        {QStringLiteral("card_membership"),
         [](Glyph& g) {
             g.rect({3, 4, 18, 12});
             g.line({3, 9}, {21, 9});
             g.polyline({{9, 16}, {9, 21}, {12, 19.3}, {15, 21}, {15, 16}});
         }},
        {QStringLiteral("autorenew"),
         [](Glyph& g) {
             const QRectF box(4.5, 4.5, 15, 15);
             g.details.arcMoveTo(box, 30);
             g.details.arcTo(box, 30, 140);
             g.details.arcMoveTo(box, 210);
             g.details.arcTo(box, 210, 140);
             g.polyline({{4.2, 7.2}, {5.3, 11.2}, {9.2, 10.2}});
             g.polyline({{19.8, 16.8}, {18.7, 12.8}, {14.8, 13.8}});
         }},
        {QStringLiteral("receipt_long"),
         [](Glyph& g) {
             g.polygon({{5, 3}, {19, 3}, {19, 21}, {17, 19.5}, {15, 21}, {13, 19.5}, {11, 21}, {9, 19.5}, {7, 21}, {5, 19.5}});
             g.line({8.5, 8}, {15.5, 8});
             g.line({8.5, 12}, {15.5, 12});
             g.line({8.5, 16}, {12.5, 16});
         }},
        {QStringLiteral("task"),
         [](Glyph& g) {
             g.polygon({{6, 2.5}, {14, 2.5}, {19, 7.5}, {19, 21.5}, {6, 21.5}});
             g.polyline({{14, 2.5}, {14, 7.5}, {19, 7.5}});
             g.polyline({{9, 14.5}, {11.3, 16.8}, {15.5, 12.3}});
         }},
        {QStringLiteral("qr_code"),
         [](Glyph& g) {
             for (const QPointF corner : {QPointF(3, 3), QPointF(14, 3), QPointF(3, 14)}) {
                 g.rect({corner, QSizeF(7, 7)}, 1.2);
                 g.dot(corner + QPointF(3.5, 3.5), 1.2);
             }
             for (const QPointF p : {QPointF(15, 15), QPointF(20, 15), QPointF(17.5, 17.5), QPointF(15, 20), QPointF(20, 20)}) {
                 g.dot(p, 1.3);
             }
         }},
        {QStringLiteral("category"),
         [](Glyph& g) {
             g.polygon({{12, 3}, {17, 11}, {7, 11}});
             g.circle({17, 17}, 3.7);
             g.rect({3.5, 13.5, 7, 7}, 1);
         }},
        {QStringLiteral("mark_email_read"),
         [](Glyph& g) {
             g.rect({2.5, 5, 19, 14});
             g.polyline({{3.5, 6.5}, {12, 12.3}, {20.5, 6.5}});
         }},
        {QStringLiteral("article"),
         [](Glyph& g) {
             g.rect({4, 3, 16, 18});
             g.line({8, 8}, {16, 8});
             g.line({8, 12}, {16, 12});
             g.line({8, 16}, {13, 16});
         }},
        {QStringLiteral("tag"),
         [](Glyph& g) {
             g.line({9.5, 3.5}, {7.5, 20.5});
             g.line({16.5, 3.5}, {14.5, 20.5});
             g.line({4, 8.5}, {20.5, 8.5});
             g.line({3.5, 15.5}, {20, 15.5});
         }},
        {QStringLiteral("call_split"),
         [](Glyph& g) {
             g.polyline({{12, 21}, {12, 13}, {6, 6}});
             g.line({12, 13}, {18, 6});
             g.polyline({{6, 10.5}, {6, 6}, {10.5, 6}});
             g.polyline({{13.5, 6}, {18, 6}, {18, 10.5}});
         }},
        {QStringLiteral("settings_input_antenna"),
         [](Glyph& g) {
             g.circle({12, 9.5}, 2);
             g.waves({12, 9.5}, {5, 8.5});
             g.polyline({{8, 21}, {12, 12.5}, {16, 21}});
         }},
        {QStringLiteral("alternate_email"),
         [](Glyph& g) {
             g.details.addEllipse(QPointF(12, 12), 3.6, 3.6);
             g.details.moveTo(15.6, 9);
             g.details.lineTo(15.6, 13.5);
             g.details.cubicTo(15.6, 17, 21, 17, 21, 12);
             g.details.arcTo(QRectF(3, 3, 18, 18), 0, 300);
         }},
        {QStringLiteral("admin_panel_settings"),
         [](Glyph& g) {
             g.body.moveTo(12, 2.5);
             g.body.lineTo(20, 5.5);
             g.body.lineTo(20, 11);
             g.body.cubicTo(20, 16, 16.5, 19.8, 12, 21.5);
             g.body.cubicTo(7.5, 19.8, 4, 16, 4, 11);
             g.body.lineTo(4, 5.5);
             g.body.closeSubpath();
             g.polyline({{8.5, 12}, {11, 14.5}, {15.5, 9.5}});
         }},
        {QStringLiteral("lock"),
         [](Glyph& g) {
             g.rect({5, 10, 14, 11});
             g.details.moveTo(8, 10);
             g.details.lineTo(8, 7);
             g.details.arcTo(QRectF(8, 3, 8, 8), 180, -180);
             g.details.lineTo(16, 10);
             g.dot({12, 15.5}, 1.6);
         }},
        {QStringLiteral("lock_person"),
         [](Glyph& g) {
             g.rect({3, 10, 12, 11});
             g.details.moveTo(5.5, 10);
             g.details.lineTo(5.5, 7);
             g.details.arcTo(QRectF(5.5, 3.5, 7, 7), 180, -180);
             g.details.lineTo(12.5, 10);
             g.dot({9, 15.5}, 1.5);
             g.details.addEllipse(QPointF(19, 12.5), 2, 2);
             g.details.moveTo(16, 21);
             g.details.cubicTo(16, 16.8, 22, 16.8, 22, 21);
         }},
        {QStringLiteral("payments"),
         [](Glyph& g) {
             g.rect({2, 5.5, 16, 11}, 1.5);
             g.details.addEllipse(QPointF(10, 11), 2.5, 2.5);
             g.polyline({{5.5, 19.5}, {22, 19.5}, {22, 9}});
         }},
        {QStringLiteral("phone"),
         [](Glyph& g) { g.body = IconGlyph::handset(); }},
        {QStringLiteral("menu"),
         [](Glyph& g) {
             for (const qreal y : {6.0, 12.0, 18.0}) {
                 g.line({3.5, y}, {20.5, y});
             }
         }},
        {QStringLiteral("chevron_left"), [](Glyph& g) { g.polyline({{15, 5}, {8, 12}, {15, 19}}); }},
        {QStringLiteral("chevron_right"), [](Glyph& g) { g.polyline({{9, 5}, {16, 12}, {9, 19}}); }},
        {QStringLiteral("expand_more"), [](Glyph& g) { g.polyline({{6, 9}, {12, 15}, {18, 9}}); }},
        {QStringLiteral("search"),
         [](Glyph& g) {
             g.details.addEllipse(QPointF(10.5, 10.5), 6.5, 6.5);
             g.line({15.5, 15.5}, {20.5, 20.5});
         }},
        {QStringLiteral("close"),
         [](Glyph& g) {
             g.line({6, 6}, {18, 18});
             g.line({18, 6}, {6, 18});
         }},
        {QStringLiteral("light_mode"),
         [](Glyph& g) {
             g.circle({12, 12}, 4);
             for (int i = 0; i < 8; ++i) {
                 const QLineF ray = QLineF::fromPolar(1, i * 45.0);
                 g.line(QPointF(12, 12) + ray.p2() * 7, QPointF(12, 12) + ray.p2() * 9.5);
             }
         }},
        {QStringLiteral("dark_mode"),
         [](Glyph& g) {
             QPainterPath disc;
             disc.addEllipse(QPointF(12, 12.5), 8.5, 8.5);
             QPainterPath bite;
             bite.addEllipse(QPointF(17, 7.5), 6.5, 6.5);
             g.body = disc.subtracted(bite);
         }},
        {QStringLiteral("logout"),
         [](Glyph& g) {
             g.polyline({{10, 4}, {5, 4}, {5, 20}, {10, 20}});
             g.line({9.5, 12}, {20, 12});
             g.polyline({{16, 8}, {20, 12}, {16, 16}});
         }},
        {QStringLiteral("explore_off"),
         [](Glyph& g) {
             g.details.addEllipse(QPointF(12, 12), 9, 9);
             g.polygon({{16, 8}, {13.4, 13.4}, {8, 16}, {10.6, 10.6}});
             g.line({3.5, 3.5}, {20.5, 20.5});
         }},
    };
    return table;
}

QString baseName(const QString& name) {
    static const QString suffix = QStringLiteral("_outlined");
    return name.endsWith(suffix) ? name.chopped(suffix.size()) : name;
}

Glyph glyphFor(const QString& base) {
    Glyph glyph;
    if (const auto it = builders().constFind(base); it != builders().constEnd()) {
        (*it)(glyph);
    } else {
        glyph.circle({12, 12}, 8);
    }
    return glyph;
}

}  // namespace

QIcon NavIcons::icon(const QString& name, const QColor& color) {
    const QString base = baseName(name);
    return QIcon(new StrokeIconEngine(glyphFor(base), color, base == name));
}

}  // namespace zelmo
