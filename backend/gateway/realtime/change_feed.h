#pragma once

#include "db/pg_connection.h"
#include "realtime/change.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace zelmo::gateway {

// Listens for change-log ids on its own connection. Each wake-up gathers every id that has arrived
// and reads them with one call of `reader` per few thousand ids (one statement each, however large the
// burst), handing each batch, in commit order, to `onChanges`.
class ChangeFeed final : public QObject {
public:
    using Reader = std::function<std::vector<Change>(const QList<qint64>& ids)>;
    using Sink = std::function<void(const std::vector<Change>& changes)>;

    ChangeFeed(const QByteArray& conninfo, Reader reader, Sink onChanges);
    ~ChangeFeed() override;

private:
    static constexpr qsizetype kMaxBatch = 5000;

    void drain();

    PgConnection m_listener;
    Reader m_reader;
    Sink m_onChanges;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace zelmo::gateway
