/*
 * Paints a round avatar from state that the setters store and then repaint. The picture comes from
 * the shared AvatarPictures store, either at once in setPerson or later through its arrived
 * signal, and until one is held the initials stand in for it. The presence dot is painted last,
 * over either of them.
 */
#include "shared/widgets/shell/profile_avatar.h"

#include "core/theme/theme_colors.h"
#include "core/utils/formatters/fmt.h"
#include "shared/widgets/avatar_pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace zelmo {

ProfileAvatar::ProfileAvatar(int diameter, QColor background, QColor foreground, QWidget* parent)
    : QWidget(parent), m_diameter(diameter), m_background(std::move(background)), m_foreground(std::move(foreground)) {
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&AvatarPictures::instance(), &AvatarPictures::arrived, this, [this](const QString& url) {
        // The signal is shared by every avatar, so an address other than the current one, such as
        // that of a person shown earlier, is ignored.
        if (url == m_pictureUrl) {
            m_picture = AvatarPictures::instance().picture(url).value_or(QPixmap());
            update();
        }
    });
}

void ProfileAvatar::setPerson(const QString& fullName, const std::optional<QString>& avatarUrl) {
    m_initials = Fmt::initials(fullName);
    const QString url = avatarUrl.value_or(QString()).trimmed();
    // A new address replaces the old pixmap even when nothing is at hand yet, so the previous
    // person's face never stays under a new name.
    if (url != m_pictureUrl) {
        m_pictureUrl = url;
        m_picture = AvatarPictures::instance().picture(url).value_or(QPixmap());
    }
    update();
}

void ProfileAvatar::setPresenceColor(std::optional<QColor> color) {
    m_presence = std::move(color);
    update();
}

void ProfileAvatar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF disc(0, 0, m_diameter, m_diameter);
    QPainterPath circle;
    circle.addEllipse(disc);
    if (showsPicture()) {
        painter.save();
        painter.setClipPath(circle);
        painter.drawPixmap(disc.toRect(), m_picture);
        painter.restore();
    } else {
        painter.fillPath(circle, m_background);
        QFont font = this->font();
        // A diameter of 40 gives 15 pixels; small discs stop at 9.
        font.setPixelSize(qMax(9, int(m_diameter * 0.38)));
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        painter.setPen(m_foreground);
        painter.drawText(disc, Qt::AlignCenter, m_initials);
    }
    if (m_presence) {
        const qreal dot = qMax(8.0, m_diameter * 0.3);
        const QRectF spot(m_diameter - dot, m_diameter - dot, dot, dot);
        painter.setPen(QPen(ThemeColors::of(ColorRole::Chrome), 2));
        // Insetting by 1, half the pen's width, keeps the outline inside the spot.
        painter.setBrush(*m_presence);
        painter.drawEllipse(spot.adjusted(1, 1, -1, -1));
    }
}

}  // namespace zelmo
