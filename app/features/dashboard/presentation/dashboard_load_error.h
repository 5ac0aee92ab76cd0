#pragma once

#include <QWidget>

#include <functional>

namespace zelmo {

// A dashboard card's failed load: an amber error mark, the given text and "Retry".
class DashboardLoadError : public QWidget {
    Q_OBJECT
public:
    explicit DashboardLoadError(std::function<void()> onRetry,
                                const QString& text = QStringLiteral("This dashboard data could not be loaded."),
                                QWidget* parent = nullptr);
};

}  // namespace zelmo
