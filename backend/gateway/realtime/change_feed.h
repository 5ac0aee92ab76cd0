#pragma once

#include "db/pg_connection.h"
#include "realtime/change.h"

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace zelmo::gateway {

// Listens for change-log ids on its own connection and reads each logged change through `reader`.
class ChangeFeed final : public QObject {
public:
    ChangeFeed(const QByteArray& conninfo, PgConnection& reader, std::function<void(const Change&)> onChange);
    ~ChangeFeed() override;

private:
    void drain();
    void deliver(const QByteArray& id);

    PgConnection m_listener;
    PgConnection& m_reader;
    std::function<void(const Change&)> m_onChange;
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_sincePrune = 0;
};

}  // namespace zelmo::gateway
