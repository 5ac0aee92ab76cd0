/*
 * Runs an event loop on a thread of its own and sends it work through runHere(), which blocks the
 * caller until that work is done.
 */
#include "http/service_thread.h"

#include <exception>
#include <ranges>

namespace zelmo::gateway {

ServiceThread::ServiceThread(const QString& name, const QByteArray& conninfo) : m_connection(conninfo) {
    // Opened before the thread starts, so a failure here leaves no thread running.
    m_connection.open();
    m_thread.setObjectName(name);
    m_home.moveToThread(&m_thread);
    m_thread.start();
}

ServiceThread::~ServiceThread() {
    runHere([this] {
        for (const auto& destroy : std::views::reverse(m_made)) {
            destroy();
        }
    });
    m_thread.quit();
    m_thread.wait();
}

void ServiceThread::runHere(const std::function<void()>& work) {
    std::exception_ptr failure;
    // Called from the thread itself this would deadlock, waiting on its own event loop.
    QMetaObject::invokeMethod(
        &m_home,
        [&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace zelmo::gateway
