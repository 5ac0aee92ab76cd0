#pragma once

#include <QColor>
#include <QFrame>
#include <QIcon>

#include <functional>
#include <optional>

namespace zelmo {

// A statistic tile: an icon on a tinted square, an upper-case label, the value and a caption.
// Clickable when given an action.
class StatCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 150;

    StatCard(const QString& label, const QString& value, const QIcon& icon, const QColor& color,
             const std::optional<QString>& caption = std::nullopt, std::function<void()> onTap = {},
             QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
};

}  // namespace zelmo
