/*
 * Examines a laid-out window for controls that a person could not reach or work, and returns one
 * line of text for each fault. Each control's rectangle is taken in window coordinates and cut
 * down by the scroll areas around it. What is left is compared with the surrounding parts, the
 * window and the layers floating on top. Being scrolled out of sight is no fault in a check of a
 * whole window, but it is one when a single control is meant to be in view. Everything is measured
 * as it stands, so the window must be shown and laid out beforehand.
 */
#include "layout_audit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <QWidget>

#include <vector>

namespace zelmo::test {
namespace {

// The softphone's panels keep this margin around them for their shadow.
constexpr int kPanelShadow = 12;
// A control may reach this far past a part around it: its outer pixels are margin or shadow.
constexpr int kSlack = 4;

// The casts accept subclasses too, so scroll bars count as sliders and table headers as item
// views. Labels and plain containers are not examined.
bool isControl(const QWidget* widget) {
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QTabBar*>(widget) ||
           qobject_cast<const QAbstractItemView*>(widget);
}

// Builds the text that identifies a control in a fault. A button's own text comes first, then the
// first of accessible name, tooltip and object name that is not empty. Up to three enclosing
// `zelmo::` classes follow, nearest first and without those seven characters, as in `Inner<Outer`.
QString nameOf(const QWidget* widget) {
    QString text;
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        text = button->text();
    }
    for (const QString& other : {widget->accessibleName(), widget->toolTip(), widget->objectName()}) {
        if (text.isEmpty()) {
            text = other;
        }
    }
    QStringList owners;
    for (const QWidget* parent = widget->parentWidget(); parent && owners.size() < 3; parent = parent->parentWidget()) {
        if (QLatin1String(parent->metaObject()->className()).startsWith(QLatin1String("zelmo::"))) {
            owners << QString::fromLatin1(parent->metaObject()->className()).mid(7);
        }
    }
    return QStringLiteral("%1 \"%2\" in %3").arg(QString::fromLatin1(widget->metaObject()->className()), text,
                                                 owners.join(QLatin1Char('<')));
}

// `mapTo` requires `window` to be an ancestor of `widget`, or the window itself.
QRect rectIn(const QWidget* window, const QWidget* widget) { return {widget->mapTo(window, QPoint(0, 0)), widget->size()}; }

bool isCorner(const QWidget* layer) {
    return QLatin1String(layer->metaObject()->className()) == QLatin1String("zelmo::detail::CornerSwitcher");
}

// How far the areas around `widget` (and, for a view, its own rows) can still scroll its content up.
int roomToLift(const QWidget* widget) {
    // Adds up nested areas, since each can contribute: a bar at 120 of 300 leaves 180 pixels, and
    // an outer one with 50 left makes it 230.
    int room = 0;
    const auto pixelsLeft = [](const QAbstractScrollArea* area) {
        const QScrollBar* bar = area->verticalScrollBar();
        return bar->maximum() - bar->value();  // every scrolling part of the application scrolls by pixel
    };
    if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) {
        room += pixelsLeft(view);
    }
    for (const QWidget* parent = widget->parentWidget(); parent && !parent->isWindow(); parent = parent->parentWidget()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(parent);
        // A part that belongs to the area but lies outside its viewport, such as its scroll bar,
        // does not move with the content and gains nothing.
        if (area && area->viewport()->isAncestorOf(widget)) {
            room += pixelsLeft(area);
        }
    }
    return room;
}

// Whether a table shows, or scrolls to, its last column and its last row.
QString tableEnd(const QTableView* table) {
    const QWidget* viewport = table->viewport();
    const struct {
        const char* what;
        int length;
        int room;
        const QScrollBar* bar;
        Qt::ScrollBarPolicy policy;
    } ends[] = {
        {"its last column", table->horizontalHeader()->length(), viewport->width(), table->horizontalScrollBar(),
         table->horizontalScrollBarPolicy()},
        {"its last row", table->verticalHeader()->length(), viewport->height(), table->verticalScrollBar(),
         table->verticalScrollBarPolicy()},
    };
    for (const auto& end : ends) {
        // The end is reached when the visible part plus the bar's range covers the full length.
        // With 600 pixels in view and 900 of columns, a maximum of 300 is enough and 250 is not. A
        // bar switched off by policy does not count, even if it has a range.
        const bool scrolls = end.policy != Qt::ScrollBarAlwaysOff && end.room + end.bar->maximum() >= end.length;
        if (end.length > end.room && !scrolls) {
            return QString::fromLatin1(end.what);
        }
    }
    return {};
}

using Layers = std::vector<std::pair<const QWidget*, QRect>>;

// The layers that float over pages, with the part of each that hides what lies below.
Layers layersOf(QWidget* window) {
    Layers layers;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->size().isEmpty()) {
            continue;
        }
        const QLatin1String type(widget->metaObject()->className());
        if (type == QLatin1String("zelmo::detail::CornerSwitcher")) {
            const int m = kPanelShadow;
            // The shadow hides nothing, so 12 pixels come off each side: a panel of 300 by 400
            // covers 276 by 376.
            layers.emplace_back(widget, rectIn(window, widget).adjusted(m, m, -m, -m));
        } else if (type == QLatin1String("zelmo::ToastBar") || type == QLatin1String("zelmo::IncomingCallOverlay")) {
            layers.emplace_back(widget, rectIn(window, widget));
        }
    }
    return layers;
}

// What keeps a person from working `widget` in `window`, as drawn now; with `whole`, a part of it
// scrolled out of view counts too.
QStringList faultsOf(QWidget* window, const QWidget* widget, const Layers& layers, bool whole, bool cornerFloats = true) {
    QStringList found;
    const QRect full = rectIn(window, widget);
    QRect shown = full;
    QString cut;
    // Goes outwards from the control. A viewport trims what is shown, as the rest can be scrolled
    // to; another parent has to contain what is shown, give or take the slack. Trimming on the way
    // keeps long scrolled content from counting as cut off by parts further out. The innermost
    // part that cuts is the one named.
    for (const QWidget* parent = widget->parentWidget(); parent && parent != window; parent = parent->parentWidget()) {
        const QRect room = rectIn(window, parent);
        const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
        if (area && area->viewport() == parent) {
            shown = shown.intersected(room);
        } else if (!room.marginsAdded(QMargins(kSlack, kSlack, kSlack, kSlack)).contains(shown) && cut.isEmpty()) {
            cut = QString::fromLatin1(parent->metaObject()->className());
        }
    }
    if (whole && shown != full) {
        found << QStringLiteral("scrolled out of view: %1").arg(nameOf(widget));
    }
    // Nothing is left to compare with the window or layers. Unless `whole` added a line above, the
    // list returned is empty.
    if (shown.isEmpty()) {
        return found;  // scrolled out of view
    }
    if (!window->rect().contains(shown)) {
        found << QStringLiteral("outside the window: %1 at %2,%3 %4x%5")
                     .arg(nameOf(widget))
                     .arg(shown.x())
                     .arg(shown.y())
                     .arg(shown.width())
                     .arg(shown.height());
    } else if (!cut.isEmpty()) {
        found << QStringLiteral("cut off by %1: %2").arg(cut, nameOf(widget));
    }
    if (const auto* table = qobject_cast<const QTableView*>(widget)) {
        if (const QString end = tableEnd(table); !end.isEmpty()) {
            found << QStringLiteral("cannot scroll to %1: %2").arg(end, nameOf(widget));
        }
    }
    for (const auto& [layer, hides] : layers) {
        // A layer is no obstacle to itself or to the controls inside it.
        if (layer == widget || layer->isAncestorOf(widget) || !hides.intersects(shown)) {
            continue;
        }
        // The page passes under the softphone's corner: what lies there must scroll up clear of it.
        // A scroll bar is worked from the part beside the corner.
        if (isCorner(layer) && cornerFloats && (roomToLift(widget) > shown.bottom() - hides.top() ||
                                (qobject_cast<const QScrollBar*>(widget) && !hides.contains(shown)))) {
            continue;
        }
        found << QStringLiteral("covered by %1: %2").arg(QString::fromLatin1(layer->metaObject()->className()), nameOf(widget));
    }
    return found;
}

}  // namespace

QStringList LayoutAudit::faults(QWidget* window, bool cornerFloats) {
    QStringList found;
    const Layers layers = layersOf(window);
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // `findChildren` also returns the contents of dialogs and popups that are windows of their
        // own; the last condition drops them, as their positions mean nothing in this window.
        if (isControl(widget) && widget->isVisible() && !widget->size().isEmpty() && widget->window() == window) {
            found << faultsOf(window, widget, layers, false, cornerFloats);
        }
    }
    return found;
}

QStringList LayoutAudit::faultsInView(QWidget* control) {
    QWidget* window = control->window();
    // A hidden or empty control is reported at once; its empty rectangle would otherwise match the
    // full one and pass as faultless.
    if (!control->isVisible() || control->size().isEmpty()) {
        return {QStringLiteral("not shown: %1").arg(nameOf(control))};
    }
    return faultsOf(window, control, layersOf(window), true);
}

// `inner` must be in global coordinates, as `outer` is converted to them here. An inner rectangle
// that touches the edges still counts as inside.
bool LayoutAudit::inside(const QWidget* outer, const QRect& inner) {
    return QRect(outer->mapToGlobal(QPoint(0, 0)), outer->size()).contains(inner);
}

}  // namespace zelmo::test
