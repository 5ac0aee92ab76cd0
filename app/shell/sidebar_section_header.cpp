/*
 * A clickable section title with an arrow that turns when the section folds. The header only shows
 * the state it is given: a click changes nothing here until setFolded is called, which starts the
 * turn, and each step of it repaints.
 */
#include "shell/sidebar_section_header.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"

#include <QPainter>

namespace zelmo {
namespace {

// The glyph points down when unfolded; a quarter turn counter-clockwise makes it point right.
qreal angleFor(bool folded) { return folded ? -90 : 0; }

}  // namespace

SidebarSectionHeader::SidebarSectionHeader(const QString& title, bool folded, Clock& clock, QWidget* parent)
    : QAbstractButton(parent), m_folded(folded),
      m_turn(clock, std::chrono::milliseconds(160), QEasingCurve::OutCubic, [this](qreal) { update(); }) {
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Sets the angle without a turn, so a section that starts folded is drawn folded at once.
    m_turn.jump(angleFor(folded));
}

void SidebarSectionHeader::setFolded(bool folded) {
    if (folded != m_folded) {
        m_folded = folded;
        m_turn.start(m_turn.value(), angleFor(folded));
    }
}

QSize SidebarSectionHeader::sizeHint() const { return {200, 30}; }

void SidebarSectionHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor faint = AppColors::onColor(underMouse() ? 170 : 115);
    QFont font = this->font();
    font.setPixelSize(10);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    painter.setFont(font);
    painter.setPen(faint);
    painter.drawText(rect().adjusted(12, 4, -32, 0), Qt::AlignVCenter | Qt::AlignLeft, text());

    constexpr int kArrow = 16;
    // Moves the origin to the arrow's centre so that it turns in place. The extra 2 pixels match
    // the title, whose box starts 4 lower.
    painter.translate(width() - 12 - kArrow / 2.0, height() / 2.0 + 2);
    painter.rotate(m_turn.value());
    MaterialIcons::icon(u"expand_more", faint).paint(&painter, QRect(-kArrow / 2, -kArrow / 2, kArrow, kArrow));
}

}  // namespace zelmo
