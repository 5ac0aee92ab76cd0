#pragma once

#include <QWidget>

#include <functional>

namespace zelmo {

// A dashboard card's failed load: an amber error mark, the given text and "Retry".
class DashboardLoadError : public QWidget {
    Q_OBJECT
public:
    DashboardLoadError(std::function<void()> onRetry, const QString& text, QWidget* parent = nullptr);
};

}  // namespace zelmo
