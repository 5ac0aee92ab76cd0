#pragma once

#include "db/pg_connection.h"

#include <QObject>
#include <QThread>

#include <functional>
#include <utility>
#include <vector>

namespace zelmo::gateway {

// A thread of its own, with a database connection of its own, for a service whose requests may take
// long (hashing a password, fanning a change out to every subscriber): they no longer hold up the main
// thread's work, nor wait behind it. What make() builds is built, used and, when
// the thread stops, destroyed on the thread, the last made first.
class ServiceThread {
public:
    // Opens the connection; throws DbError when it cannot.
    ServiceThread(const QString& name, const QByteArray& conninfo);
    ~ServiceThread();
    ServiceThread(const ServiceThread&) = delete;
    ServiceThread& operator=(const ServiceThread&) = delete;

    // Used only from the thread, by what make() builds.
    PgConnection& connection() { return m_connection; }
    // An object living on the thread, to hand work to it.
    QObject* home() { return &m_home; }

    template <typename T, typename... Args>
    T& make(Args&&... args) {
        T* made = nullptr;
        runHere([&] { made = new T(std::forward<Args>(args)...); });
        m_made.push_back([made] { delete made; });
        return *made;
    }

private:
    // Runs `work` on the thread and returns once it has run; what it throws is thrown here.
    void runHere(const std::function<void()>& work);

    PgConnection m_connection;
    QThread m_thread;
    QObject m_home;
    std::vector<std::function<void()>> m_made;  // destroys what make() built, in the order made
};

}  // namespace zelmo::gateway
