#include "layout_audit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>

#include <vector>

namespace zelmo::test {
namespace {

// The softphone's panels keep this margin around them for their shadow.
constexpr int kPanelShadow = 12;
// A control may reach this far past a part around it: its outer pixels are margin or shadow.
constexpr int kSlack = 4;

bool isControl(const QWidget* widget) {
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QTabBar*>(widget) ||
           qobject_cast<const QAbstractItemView*>(widget);
}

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

QRect rectIn(const QWidget* window, const QWidget* widget) { return {widget->mapTo(window, QPoint(0, 0)), widget->size()}; }

// The layers that float over pages, with the part of each that hides what lies below.
std::vector<std::pair<const QWidget*, QRect>> layersOf(QWidget* window) {
    std::vector<std::pair<const QWidget*, QRect>> layers;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->size().isEmpty()) {
            continue;
        }
        const QLatin1String type(widget->metaObject()->className());
        if (type == QLatin1String("zelmo::detail::CornerSwitcher")) {
            const int m = kPanelShadow;
            layers.emplace_back(widget, rectIn(window, widget).adjusted(m, m, -m, -m));
        } else if (type == QLatin1String("zelmo::ToastBar") || type == QLatin1String("zelmo::IncomingCallOverlay")) {
            layers.emplace_back(widget, rectIn(window, widget));
        }
    }
    return layers;
}

}  // namespace

QStringList LayoutAudit::faults(QWidget* window) {
    QStringList found;
    const auto layers = layersOf(window);
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!isControl(widget) || !widget->isVisible() || widget->size().isEmpty() || widget->window() != window) {
            continue;
        }
        QRect shown = rectIn(window, widget);
        QString cut;
        for (const QWidget* parent = widget->parentWidget(); parent && parent != window; parent = parent->parentWidget()) {
            const QRect room = rectIn(window, parent);
            const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
            if (area && area->viewport() == parent) {
                shown = shown.intersected(room);
            } else if (!room.marginsAdded(QMargins(kSlack, kSlack, kSlack, kSlack)).contains(shown) && cut.isEmpty()) {
                cut = QString::fromLatin1(parent->metaObject()->className());
            }
        }
        if (shown.isEmpty()) {
            continue;  // scrolled out of view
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
        for (const auto& [layer, hides] : layers) {
            if (layer != widget && !layer->isAncestorOf(widget) && hides.intersects(shown)) {
                found << QStringLiteral("covered by %1: %2")
                             .arg(QString::fromLatin1(layer->metaObject()->className()), nameOf(widget));
            }
        }
    }
    return found;
}

bool LayoutAudit::inside(const QWidget* outer, const QRect& inner) {
    return QRect(outer->mapToGlobal(QPoint(0, 0)), outer->size()).contains(inner);
}

}  // namespace zelmo::test
