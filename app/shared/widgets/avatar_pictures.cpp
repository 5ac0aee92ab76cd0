/*
 * Downloads avatar pictures, decodes them small and serves them from two caches: whole pictures by
 * address in m_pictures, and ready-cut discs in QPixmapCache. A caller that gets nothing waits for
 * arrived and asks again. m_fetching and m_failed keep an address from being requested twice at
 * once or again after a failure. Pixmaps tie all of this to the GUI thread.
 */
#include "shared/widgets/avatar_pictures.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QtMath>
#include <QUrl>

namespace zelmo {
namespace {

constexpr int kCacheKilobytes = 32 * 1024;

// Kilobytes at 4 bytes a pixel: 256 by 256 costs 256, so the cache holds 128 such pictures. The
// least cost is 1, so tiny pictures count too.
int costOf(const QPixmap& picture) { return qMax(1, int(qint64(picture.width()) * picture.height() * 4 / 1024)); }

QPixmap decode(QByteArray bytes) {
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // The size is asked for before decoding, so a large picture is scaled as it is read: 1024 by
    // 512 becomes 256 by 128.
    if (size.isValid() && (size.width() > AvatarPictures::kMaxSide || size.height() > AvatarPictures::kMaxSide)) {
        reader.setScaledSize(size.scaled(AvatarPictures::kMaxSide, AvatarPictures::kMaxSide, Qt::KeepAspectRatio));
    }
    return QPixmap::fromImage(reader.read());
}

}  // namespace

// The first call must come after the application object exists, since that becomes the owner, and
// no call may follow its end.
AvatarPictures& AvatarPictures::instance() {
    // Owned by the application object, so they go before the application does.
    static auto* network = new QNetworkAccessManager(QCoreApplication::instance());
    static auto* pictures = new AvatarPictures(*network, QCoreApplication::instance());
    return *pictures;
}

AvatarPictures::AvatarPictures(QNetworkAccessManager& network, QObject* parent)
    : QObject(parent), m_network(network), m_pictures(kCacheKilobytes) {}

std::optional<QPixmap> AvatarPictures::picture(const QString& url) {
    if (const QPixmap* kept = m_pictures.object(url)) {
        // Returned as a copy, because the cache may delete its own pixmap at a later insert.
        return *kept;
    }
    // A picture dropped from the cache is in neither set, so the next ask downloads it again.
    if (!url.isEmpty() && !m_failed.contains(url) && !m_fetching.contains(url)) {
        fetch(url);
    }
    return std::nullopt;
}

std::optional<QPixmap> AvatarPictures::disc(const QString& url, int diameter, qreal devicePixelRatio) {
    // One arg() call fills all three places at once, so a "%20" in the address is not taken for a
    // place marker.
    const QString key = QStringLiteral("avatar-disc:%1@%2x%3").arg(url, QString::number(diameter), QString::number(devicePixelRatio));
    QPixmap made;
    if (QPixmapCache::find(key, &made)) {
        return made;
    }
    const std::optional<QPixmap> original = picture(url);
    if (!original) {
        return std::nullopt;
    }
    // Works in device pixels: 32 at a ratio of 1.5 makes a side of 48. The ratio is set on the
    // pixmap only after painting, so that it does not scale the drawing.
    const int side = qCeil(diameter * devicePixelRatio);
    made = QPixmap(side, side);
    made.fill(Qt::transparent);
    QPainter painter(&made);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, side, side));
    painter.setClipPath(circle);
    // Filled like a cover: the shorter side fits, the longer one is cut evenly.
    const QPixmap fitted = original->scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // For a side of 48, a 256 by 128 picture is fitted to 96 by 48 and drawn at x = -24.
    painter.drawPixmap((side - fitted.width()) / 2, (side - fitted.height()) / 2, fitted);
    painter.end();
    made.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, made);
    return made;
}

void AvatarPictures::fetch(const QString& url) {
    const QUrl address(url);
    if (address.scheme() != QLatin1String("https") && address.scheme() != QLatin1String("http")) {
        m_failed.insert(url);
        return;
    }
    m_fetching.insert(url);
    QNetworkReply* reply = m_network.get(QNetworkRequest(address));
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // Counts the bytes that have really come in. Aborting still emits finished, with an error,
        // so the address ends up in m_failed.
        if (received > kMaxBytes) {
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        // Deleted later because the reply is still emitting its own signal here.
        reply->deleteLater();
        m_fetching.remove(url);
        const QPixmap picture = reply->error() == QNetworkReply::NoError ? decode(reply->readAll()) : QPixmap();
        if (picture.isNull()) {
            m_failed.insert(url);
            return;
        }
        // The cache takes ownership. Inserting comes before arrived, so a listener that asks at
        // once finds the picture.
        m_pictures.insert(url, new QPixmap(picture), costOf(picture));
        emit arrived(url);
    });
}

}  // namespace zelmo
