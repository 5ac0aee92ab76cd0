#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <optional>

namespace zelmo {

// A round avatar: the user's picture when the profile has an avatar address and it loads, else the
// initials of the name on a tinted disc; optionally a presence dot at the lower right.
class ProfileAvatar : public QWidget {
    Q_OBJECT
public:
    ProfileAvatar(int diameter, QColor background, QColor foreground, QWidget* parent = nullptr);

    void setPerson(const QString& fullName, const std::optional<QString>& avatarUrl);
    void setPresenceColor(std::optional<QColor> color);
    const std::optional<QColor>& presenceColor() const { return m_presence; }

    const QString& initials() const { return m_initials; }
    bool showsPicture() const { return !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_diameter;
    QColor m_background;
    QColor m_foreground;
    QString m_initials;
    QString m_pictureUrl;
    QPixmap m_picture;
    std::optional<QColor> m_presence;
};

}  // namespace zelmo
