#pragma once

#include <QIcon>
#include <QWidget>

#include <functional>
#include <optional>

namespace zelmo {

// What a list or page shows when it has nothing to show, or failed to load: an icon in a tinted
// circle, a title, a message and an optional button.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 420;

    EmptyState(const QIcon& icon, const QString& title, const QString& message,
               const std::optional<QString>& actionLabel = std::nullopt, std::function<void()> onAction = {},
               bool isError = false, QWidget* parent = nullptr);

    // A failed load: "Something went wrong", the failure's message and "Try again".
    static EmptyState* error(const QString& message, std::function<void()> onRetry, QWidget* parent = nullptr);

    // Tall enough for the content at a narrow card's width, so that a page scrolls rather than
    // squeezing it; given less, the state scrolls inside.
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_content = nullptr;
};

}  // namespace zelmo
