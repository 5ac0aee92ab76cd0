#pragma once

#include <QCache>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>

#include <optional>

class QNetworkAccessManager;

namespace zelmo {

// Profile pictures by address, fetched in the background once and kept for the run, so every avatar
// of one person (a table's rows, the account menu, the sidebar) shares one download. Only http(s)
// addresses are fetched, at most 5 MB each, and kept at most 256 pixels across; a picture that does
// not load or decode is not asked for again, and its avatar keeps the initials.
class AvatarPictures : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxBytes = 5 * 1024 * 1024;
    static constexpr int kMaxSide = 256;

    // The application's, over its own network access.
    static AvatarPictures& instance();
    explicit AvatarPictures(QNetworkAccessManager& network, QObject* parent = nullptr);

    // The picture once it has arrived; before that none, and the first ask starts fetching it.
    std::optional<QPixmap> picture(const QString& url);
    // The same cut to a disc `diameter` pixels across for a screen of `devicePixelRatio`, made once
    // per size, so painting many rows draws small ready-made pixmaps.
    std::optional<QPixmap> disc(const QString& url, int diameter, qreal devicePixelRatio);

signals:
    void arrived(const QString& url);

private:
    void fetch(const QString& url);

    QNetworkAccessManager& m_network;
    QCache<QString, QPixmap> m_pictures;  // cost: kilobytes
    QSet<QString> m_fetching;
    QSet<QString> m_failed;
};

}  // namespace zelmo
