#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <exception>

class QWidget;

namespace zelmo {

class ToastHost;

// Tells how a user action ended to whoever is still there: the page that started it while that page lives,
// otherwise the toast host of its window (the window outlives its pages) and, for a failure, the log, so no
// failure of an action whose page has gone is lost. Made when the action starts, while the page is shown.
class ActionReporter {
public:
    explicit ActionReporter(const QWidget* page);

    // `what` names the action for the log ("Confirming the booking") and never holds a secret.
    void failed(const std::exception_ptr& error, const QString& what) const;
    void succeeded(const QString& message) const;

    // Runs `operation` to its end and reports a failure as failed() does; true when it succeeded. The page
    // awaits it through whileAlive() for its own UI only.
    //   const bool confirmed = co_await whileAlive(this, ActionReporter::run(this, operation, what));
    static QCoro::Task<bool> run(const QWidget* page, QCoro::Task<> operation, QString what);

private:
    QPointer<const QWidget> m_page;
    QPointer<ToastHost> m_host;
};

}  // namespace zelmo
