#pragma once

#include <QWidget>

#include <exception>
#include <functional>

class QLabel;

namespace zelmo {

// One thin line over a list that still shows what it read before: the reload failed, why, and Retry.
// Hidden while there is no such failure.
class ReloadFailureLine : public QWidget {
    Q_OBJECT
public:
    explicit ReloadFailureLine(QWidget* parent = nullptr);

    // Shows `failure` (hides the line when there is none); Retry calls `retry`.
    void follow(std::exception_ptr failure, std::function<void()> retry);
    QString text() const;

signals:
    void retryClicked();

private:
    QLabel* m_text;
    std::function<void()> m_retry;
};

}  // namespace zelmo
