/*
 * Paints one sidebar entry by hand and keeps its badge, selection fade and hover tip in step.
 * setSelected stores the new state and runs m_highlight, whose callback requests a repaint, and
 * paintEvent turns the highlight's value into the background's opacity. The tooltip text also
 * decides whether a hover tip appears: event() starts the delay timer when there is text, and
 * showTip reads that text when the timer fires.
 */
#include "shell/sidebar_tile.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"
#include "shell/nav_glyph.h"
#include "shell/sidebar_badge.h"

#include "base/clock.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStringList>
#include <QToolTip>

namespace zelmo {
namespace {

constexpr int kIconSize = 20;
constexpr int kExpandedHeight = 40;
constexpr int kCollapsedHeight = 44;
constexpr int kPadding = 12;

}  // namespace

SidebarTile::SidebarTile(NavItem item, bool collapsed, Clock& clock, QWidget* parent)
    : QAbstractButton(parent), m_item(std::move(item)), m_collapsed(collapsed), m_clock(clock),
      m_badge(new SidebarBadge(collapsed, this)),
      m_highlight(clock, std::chrono::milliseconds(200), QEasingCurve::OutCubic, [this](qreal) { update(); }) {
    setText(m_item.label());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Makes Qt send HoverEnter and HoverLeave, which event() needs to start and stop the tip.
    setAttribute(Qt::WA_Hover);
    if (collapsed) {
        setToolTip(m_item.label());
    }
}

void SidebarTile::setSelected(bool selected, bool animate) {
    // An unchanged state still gets through when an unanimated call arrives during a fade, so that
    // the highlight jumps to its end.
    if (selected == m_selected && (animate || !m_highlight.isRunning())) {
        return;
    }
    m_selected = selected;
    const qreal target = selected ? 1 : 0;
    if (animate) {
        // Starting from the current value keeps a reversal smooth: deselecting at 0.4 fades from
        // 0.4 to 0, not from 1.
        m_highlight.start(m_highlight.value(), target);
    } else {
        m_highlight.jump(target);
    }
    update();
}

void SidebarTile::setBadgeCount(int count, const QString& meaning) {
    m_badge->setCount(count);
    QStringList tip;
    if (m_collapsed) {
        tip << m_item.label();
    }
    if (count > 0 && !meaning.isEmpty()) {
        tip << meaning;
    }
    // Expanded with a count of 0 the list is empty, so the tooltip is too and hovering starts no
    // timer.
    setToolTip(tip.join(QLatin1Char('\n')));
    placeBadge();
    update();
}

QSize SidebarTile::sizeHint() const { return {m_collapsed ? kCollapsedHeight : 200, m_collapsed ? kCollapsedHeight : kExpandedHeight}; }

void SidebarTile::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    placeBadge();
}

void SidebarTile::placeBadge() {
    const QSize size = m_badge->sizeHint();
    if (m_collapsed) {
        // Pinned to the icon's top-right corner.
        const int iconRight = (width() + kIconSize) / 2;
        const int iconTop = (height() - kIconSize) / 2;
        // Centres the badge on the corner: in a 44 by 44 tile the icon's right edge is 32 and its
        // top 12, so a 16 by 16 badge goes to (24, 4).
        m_badge->move(iconRight - size.width() / 2, iconTop - size.height() / 2);
    } else {
        m_badge->move(width() - kPadding - size.width(), (height() - size.height()) / 2);
    }
}

void SidebarTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal hover = underMouse() ? 0.06 : 0;
    // The stronger of the two counts, not their sum: at a highlight of 0.4 the selection gives
    // 0.052, so a hovered tile stays at 0.06.
    const qreal fill = qMax(hover, 0.13 * m_highlight.value());
    if (fill > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::withOpacity(AppColors::onColor(), fill));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    if (hasFocus()) {
        painter.setPen(QPen(AppColors::onColor(90), 1));
        painter.setBrush(Qt::NoBrush);
        // The half-pixel inset keeps the one-pixel outline inside the tile instead of cutting it
        // at the edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

    const QColor ink = m_selected ? AppColors::onColor() : AppColors::onColor(184);
    const QIcon icon = MaterialIcons::icon(navGlyph(m_selected ? m_item.selectedIcon() : m_item.icon()), ink);
    const int iconX = m_collapsed ? (width() - kIconSize) / 2 : kPadding;
    icon.paint(&painter, QRect(iconX, (height() - kIconSize) / 2, kIconSize, kIconSize));
    if (m_collapsed) {
        return;
    }
    QFont font = this->font();
    font.setWeight(m_selected ? QFont::Bold : QFont::Medium);
    painter.setFont(font);
    painter.setPen(ink);
    const int textLeft = kPadding + kIconSize + 12;
    const int textRight = m_badge->isVisible() ? m_badge->x() - 8 : width() - kPadding;
    // At width 200 without a badge the label runs from 44 to 188; the lower bound of 0 keeps a
    // very narrow tile from giving a negative width.
    const QRect textBox(textLeft, 0, qMax(0, textRight - textLeft), height());
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(font).elidedText(m_item.label(), Qt::ElideRight, textBox.width()));
}

bool SidebarTile::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ToolTip:
        return true;  // shown by showTip after our own delay
    case QEvent::HoverEnter:
        if (!toolTip().isEmpty()) {
            m_tipTimer = m_clock.singleShot(kTipDelay, [this] { showTip(); });
        }
        break;
    case QEvent::HoverLeave:
        // The pointer stays set after the timer has fired, so leaving also hides a tip already on
        // screen.
        if (m_tipTimer) {
            m_tipTimer.reset();
            QToolTip::hideText();
        }
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

void SidebarTile::showTip() {
    QToolTip::showText(mapToGlobal(QPoint(width() + 6, height() / 2 - 12)), toolTip(), this);
}

}  // namespace zelmo
