#pragma once

#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

namespace zelmo {

// One titled card of the reports page, whose body follows its figures: a placeholder block while
// they load, the error block with "Try again" when they failed, and the card's content once there.
class ReportCard : public QWidget {
    Q_OBJECT
public:
    ReportCard(const QString& title, const QList<QWidget*>& actions, int loadingHeight, QWidget* parent = nullptr);

    QWidget* body() const { return m_shown; }

protected:
    void showLoading();
    void showError(std::exception_ptr error, std::function<void()> retry);
    void showContent(QWidget* content);

private:
    QWidget* m_slot;
    QWidget* m_shown = nullptr;
    int m_loadingHeight;
};

}  // namespace zelmo
