#include "shared/widgets/shell/profile_avatar.h"

#include "core/utils/formatters/fmt.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPointer>
#include <QUrl>

namespace zelmo {
namespace {

// Pictures above this size are not decoded: an avatar is a small image.
constexpr qint64 kMaxPictureBytes = 5 * 1024 * 1024;

// Owned by the application object, so it goes before the application does.
QNetworkAccessManager& network() {
    static auto* manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

// Loaded pictures are kept in the pixmap cache by address, so avatars of one user share a download.
QString cacheKey(const QString& url) { return QStringLiteral("avatar:") + url; }

}  // namespace

ProfileAvatar::ProfileAvatar(int diameter, QColor background, QColor foreground, QWidget* parent)
    : QWidget(parent), m_diameter(diameter), m_background(std::move(background)), m_foreground(std::move(foreground)) {
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TranslucentBackground);
}

void ProfileAvatar::setPerson(const QString& fullName, const std::optional<QString>& avatarUrl) {
    m_initials = Fmt::initials(fullName);
    const QString url = avatarUrl.value_or(QString()).trimmed();
    if (url != m_pictureUrl) {
        m_pictureUrl = url;
        m_picture = QPixmap();
        if (!url.isEmpty() && !QPixmapCache::find(cacheKey(url), &m_picture)) {
            loadPicture(url);
        }
    }
    update();
}

void ProfileAvatar::setPresenceColor(std::optional<QColor> color) {
    m_presence = std::move(color);
    update();
}

void ProfileAvatar::loadPicture(const QString& url) {
    const QUrl address(url);
    if (address.scheme() != QLatin1String("https") && address.scheme() != QLatin1String("http")) {
        return;
    }
    QNetworkReply* reply = network().get(QNetworkRequest(address));
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxPictureBytes) {
            reply->abort();
        }
    });
    QPointer<ProfileAvatar> self(this);
    connect(reply, &QNetworkReply::finished, reply, [self, reply, url] {
        reply->deleteLater();
        QPixmap picture;
        if (reply->error() != QNetworkReply::NoError || !picture.loadFromData(reply->readAll())) {
            return;  // the initials stay
        }
        QPixmapCache::insert(cacheKey(url), picture);
        if (self && self->m_pictureUrl == url) {
            self->m_picture = picture;
            self->update();
        }
    });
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
        font.setPixelSize(qMax(9, int(m_diameter * 0.38)));
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        painter.setPen(m_foreground);
        painter.drawText(disc, Qt::AlignCenter, m_initials);
    }
    if (m_presence) {
        const qreal dot = qMax(8.0, m_diameter * 0.3);
        const QRectF spot(m_diameter - dot, m_diameter - dot, dot, dot);
        painter.setPen(QPen(QColor(0xFF111827), 2));
        painter.setBrush(*m_presence);
        painter.drawEllipse(spot.adjusted(1, 1, -1, -1));
    }
}

}  // namespace zelmo
