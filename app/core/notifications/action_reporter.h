#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

class QWidget;

namespace zelmo {

class ToastHost;

// Where the failure of a user action goes once the page that started it has gone: the toast host of the
// page's window (the window outlives its pages) while the window still speaks to the session that started
// the action, and the log, so that no failure is lost and none is shown to the next user. While the page
// lives it shows the failure itself, as it sees fit. Made when the action starts, while the page is shown.
class ActionReporter {
public:
    explicit ActionReporter(const QWidget* page);

    // Reports `error` if the page has gone; `what` names the action for the log ("Confirming the booking")
    // and never holds a secret. True when it was reported here.
    bool reportIfPageGone(const std::exception_ptr& error, const QString& what) const;
    // Reports a refusal that came back as an answer rather than an error (`message` says why), if the
    // page has gone. True when it was reported here.
    bool reportRefusalIfPageGone(const QString& message, const QString& what) const;
    // Tells of a success on the page while it lives, otherwise on its window.
    void succeeded(const QString& message) const;
    // Tells of a success on the window if the page has gone (a page still there shows it its own way).
    void succeededIfPageGone(const QString& message) const;

    // `operation`, its failure reported here when `page` has gone by then, and passed on either way. The
    // page awaits it through whileAlive() for its own UI only:
    //   co_await whileAlive(this, ActionReporter::forPage(this, operation, QStringLiteral("Deleting the user")));
    template <typename T>
    static QCoro::Task<T> forPage(const QWidget* page, QCoro::Task<T> operation, QString what) {
        const ActionReporter reporter(page);
        std::exception_ptr failure;
        std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(operation);
            } else {
                value.emplace(co_await std::move(operation));
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            reporter.reportIfPageGone(failure, what);
            std::rethrow_exception(failure);
        }
        if constexpr (!std::is_void_v<T>) {
            co_return std::move(*value);
        }
    }

private:
    // The host while it still speaks to the session the action was started in.
    ToastHost* host() const;

    QPointer<const QWidget> m_page;
    QPointer<ToastHost> m_host;
    int m_audience = 0;
};

}  // namespace zelmo
