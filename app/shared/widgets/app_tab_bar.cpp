/*
 * A tab bar that draws its own divider along the bottom edge in place of QTabBar's base line, then
 * has the tabs painted over it.
 */
#include "shared/widgets/app_tab_bar.h"

#include <QPainter>

namespace zelmo {

AppTabBar::AppTabBar(const QStringList& labels, QWidget* parent) : QTabBar(parent) {
    setDrawBase(false);
    setExpanding(false);
    setDocumentMode(true);
    setUsesScrollButtons(true);
    setElideMode(Qt::ElideRight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    for (const QString& label : labels) {
        addTab(label);
    }
}

void AppTabBar::paintEvent(QPaintEvent* event) {
    {
        // The inner block ends this painter before the base class opens its own, as a widget takes
        // one active painter at a time.
        QPainter painter(this);
        painter.fillRect(QRect(0, height() - 1, width(), 1), palette().color(QPalette::Mid));
    }
    QTabBar::paintEvent(event);
}

}  // namespace zelmo
