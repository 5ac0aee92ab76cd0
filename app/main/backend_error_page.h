#pragma once

#include <QWidget>

class QPushButton;

namespace zelmo {

// Shown when the backend client cannot be set up: the reason, and a way to try again.
class BackendErrorPage : public QWidget {
    Q_OBJECT
public:
    explicit BackendErrorPage(const QString& reason, QWidget* parent = nullptr);

    QPushButton* retryButton() const { return m_retry; }

signals:
    void retryRequested();

private:
    QPushButton* m_retry;
};

}  // namespace zelmo
