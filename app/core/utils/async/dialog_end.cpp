#include "core/utils/async/dialog_end.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>

#include <coroutine>
#include <memory>

namespace zelmo {
namespace {

class DialogEndAwaiter {
public:
    explicit DialogEndAwaiter(QDialog* dialog) : m_dialog(dialog) {}

    bool await_ready() const noexcept { return !m_dialog; }

    void await_suspend(std::coroutine_handle<> waiting) {
        // The watches hang off an object of the awaiter's own, so none outlives the wait.
        m_watch = std::make_unique<QObject>();
        QObject* watch = m_watch.get();
        const auto end = [this, waiting](int result) {
            if (m_ended) {
                return;  // finished, then deleted before the wait resumed
            }
            m_ended = true;
            m_result = result;
            // Later, from the event loop: `destroyed` comes from inside the dialog's destructor.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiting] { waiting.resume(); }, Qt::QueuedConnection);
        };
        QObject::connect(m_dialog, &QDialog::finished, watch, end);
        QObject::connect(m_dialog, &QObject::destroyed, watch, [end] { end(QDialog::Rejected); });
    }

    int await_resume() const noexcept { return m_result; }

private:
    QPointer<QDialog> m_dialog;
    std::unique_ptr<QObject> m_watch;
    bool m_ended = false;
    int m_result = QDialog::Rejected;
};

}  // namespace

QCoro::Task<int> dialogEnd(QDialog* dialog) {
    co_return co_await DialogEndAwaiter(dialog);
}

}  // namespace zelmo
