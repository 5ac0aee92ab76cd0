#pragma once

#include <QColor>
#include <QIcon>
#include <QWidget>

namespace zelmo {

// A one-colour icon painted in the given colour at a fixed square size.
class IconView : public QWidget {
    Q_OBJECT
public:
    IconView(QIcon icon, QColor color, int size, QWidget* parent = nullptr);

    const QColor& color() const { return m_color; }
    void setColor(const QColor& color);
    void setIcon(const QIcon& icon, const QColor& color);
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon m_icon;
    QColor m_color;
    int m_size;
};

}  // namespace zelmo
