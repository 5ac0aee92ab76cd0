#pragma once

#include <QColor>
#include <QFrame>
#include <QIcon>

#include <functional>
#include <optional>

namespace zelmo {

class ElidedLabel;
class IconView;
class TintedBox;

// A statistic tile: an icon on a tinted square, an upper-case label, the value and a caption.
// Clickable when given an action. A live figure changes its value, caption and accent in place, so
// what the tile shows follows the data without the tile being made again.
class StatCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 150;
    // The narrowest card that shows its icon beside the texts.
    static constexpr int kIconWidth = 200;

    StatCard(const QString& label, const QString& value, const QIcon& icon, const QColor& color,
             const std::optional<QString>& caption = std::nullopt, std::function<void()> onTap = {},
             QWidget* parent = nullptr);

    // Shows `value` and `caption` (none: no caption line).
    void setValue(const QString& value, const std::optional<QString>& caption = std::nullopt);
    // Shows `icon` in `color` on a square tinted with it.
    void setAccent(const QIcon& icon, const QColor& color);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
    TintedBox* m_tile;
    IconView* m_icon;
    ElidedLabel* m_value = nullptr;
    ElidedLabel* m_caption = nullptr;
};

}  // namespace zelmo
