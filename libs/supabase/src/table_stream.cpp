#include "supabase/table_stream.h"

#include "supabase/errors.h"
#include "supabase/query_builder.h"

#include <atomic>
#include <utility>

namespace zelmo::supabase {
namespace {

QString nextChannelName(const StreamOptions& options) {
    static std::atomic<quint64> counter{0};
    return options.schema + QLatin1Char(':') + options.table + QLatin1Char(':') + QString::number(++counter);
}

}  // namespace

TableStream::TableStream(RequestExecutor& executor, RealtimeClient& realtime, StreamOptions options,
                         DataCallback onData, ErrorCallback onError)
    : m_executor(executor), m_realtime(realtime), m_options(std::move(options)), m_onData(std::move(onData)),
      m_onError(std::move(onError)),
      m_rows(m_options.primaryKey, m_options.orderBy, m_options.ascending, m_options.limit) {
    m_channel = m_realtime.channel(nextChannelName(m_options));
    listen(condition());
    bool firstJoin = true;
    bool firstSubscription = true;
    m_channel->subscribe([this, firstJoin, firstSubscription](ChannelStatus status, const QString& message) mutable {
        switch (status) {
        case ChannelStatus::Joined:
            // The first read starts right away below; later joins follow reconnects and re-read.
            if (!std::exchange(firstJoin, false)) {
                fetch();
            }
            break;
        case ChannelStatus::Subscribed:
            // The first read may have been taken before the server sent changes: what changed in
            // between would be missed, so the rows are read once more from here.
            if (std::exchange(firstSubscription, false)) {
                fetch(true);
            }
            break;
        case ChannelStatus::ChannelError:
        case ChannelStatus::TimedOut:
            fail(std::make_exception_ptr(RealtimeError(message)), false);
            break;
        case ChannelStatus::Closed:
            fail(std::make_exception_ptr(RealtimeError(QStringLiteral("The server closed the stream's channel"))), true);
            break;
        }
    });
    fetch();
}

std::optional<StreamFilter> TableStream::condition() const {
    if (m_options.filter) {
        return m_options.filter;
    }
    if (m_options.equals) {
        return StreamFilter::eq(m_options.equals->first, m_options.equals->second);
    }
    return std::nullopt;
}

void TableStream::listen(const std::optional<StreamFilter>& condition) {
    const PostgresChangesFilter all{ChangeEvent::All, m_options.schema, m_options.table,
                                    condition ? condition->toChannelFilter() : QString()};
    m_channel->onPostgresChanges(all, [this](const PostgresChange& change) {
        if (change.type == ChangeEvent::Delete) {
            if (removeRow(change.oldRecord)) {
                emitRows();
            }
            return;
        }
        m_updateInFilter = change.type == ChangeEvent::Update;
        upsertRow(change.record);
        emitRows();
    });
    if (!condition) {
        return;
    }
    // The service tests a filter against the new row only, so an update that takes a row out of the
    // filter reaches only an unfiltered binding. Bindings matching one change are called in the order
    // they were added: an update this one hears without the filtered binding before it has left.
    m_channel->onPostgresChanges({ChangeEvent::Update, m_options.schema, m_options.table, {}},
                                 [this](const PostgresChange& change) {
                                     if (!std::exchange(m_updateInFilter, false) && removeRow(change.record)) {
                                         emitRows();
                                     }
                                 });
    // A delete carries only the key, which a filter on another column never matches.
    m_channel->onPostgresChanges({ChangeEvent::Delete, m_options.schema, m_options.table, {}},
                                 [this](const PostgresChange& change) {
                                     if (removeRow(change.oldRecord)) {
                                         emitRows();
                                     }
                                 });
}

void TableStream::upsertRow(const Json& record) {
    m_rows.upsert(record);
    if (m_reading) {
        m_heardWhileReading.push_back({record, false});
    }
}

bool TableStream::removeRow(const Json& record) {
    if (m_reading) {
        m_heardWhileReading.push_back({record, true});
    }
    return m_rows.remove(record);
}

TableStream::~TableStream() {
    *m_alive = false;
    cancel();
}

void TableStream::cancel() {
    if (auto channel = std::exchange(m_channel, nullptr)) {
        m_realtime.removeChannel(channel);
    }
}

void TableStream::emitRows() {
    m_emitted = true;
    if (m_onData) {
        m_onData(m_rows.snapshot());
    }
}

void TableStream::fail(std::exception_ptr error, bool end) {
    if (end) {
        cancel();
    }
    if (m_onError) {
        m_onError(error);
    }
}

QCoro::Task<> TableStream::fetch(bool quietWhenUnchanged) {
    const std::weak_ptr<bool> alive = m_alive;
    const quint64 generation = ++m_fetchGeneration;
    // What was heard before this read is in what it reads.
    m_reading = true;
    m_heardWhileReading.clear();
    QueryBuilder query(m_executor, m_options.table);
    query.select();
    if (const std::optional<StreamFilter> filter = condition()) {
        query.filter(filter->toFilter());
    }
    if (m_options.orderBy) {
        query.order(*m_options.orderBy, Order{m_options.ascending, false});
    }
    if (m_options.limit) {
        query.limit(*m_options.limit);
    }
    std::exception_ptr failure;
    Json rows;
    try {
        rows = co_await query.execute();
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.expired() || generation != m_fetchGeneration || !m_channel) {
        co_return;  // cancelled or superseded by a newer read
    }
    m_reading = false;
    if (failure) {
        fail(failure, true);
        co_return;
    }
    const Json before = quietWhenUnchanged && m_emitted ? m_rows.snapshot() : Json();
    m_rows.replaceAll(rows);
    // The read may have been answered from before a change heard meanwhile: the changes go on top
    // again, so the rows never step back behind what was already shown.
    for (const HeardChange& change : std::exchange(m_heardWhileReading, {})) {
        if (change.removal) {
            m_rows.remove(change.record);
        } else {
            m_rows.upsert(change.record);
        }
    }
    if (quietWhenUnchanged && m_emitted && m_rows.snapshot() == before) {
        co_return;
    }
    emitRows();
}

}  // namespace zelmo::supabase
