#pragma once

#include <QWidget>

namespace zelmo {

// A red pill with a count in white, hidden while the count is 0; the small form sits on an icon.
class SidebarBadge : public QWidget {
    Q_OBJECT
public:
    explicit SidebarBadge(bool small, QWidget* parent = nullptr);

    void setCount(int count);
    int count() const { return m_count; }
    // What the pill reads ("7", "99+").
    QString text() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont badgeFont() const;

    bool m_small;
    int m_count = 0;
};

}  // namespace zelmo
