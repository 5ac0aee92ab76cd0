/*
 * Two sources, a live query and a timed poll, feed offer(), which drops repeats and calls the
 * listener. They share m_last, so a change seen by both is reported by whichever comes first. The
 * poll is a coroutine that can outlast the object, so it keeps its own hold on the m_alive flag.
 */
#include "features/softphone/data/call_status_watch.h"

#include "core/data/row_reader.h"

#include <chrono>

namespace zelmo {
namespace {

constexpr std::chrono::seconds kPollInterval{1};
const QString kTable = QStringLiteral("call_logs");

std::optional<QString> statusOf(const Json& row) {
    if (!row.is_object()) {
        return std::nullopt;
    }
    return RowReader(row, kTable).text("status");
}

}  // namespace

CallStatusWatch::CallStatusWatch(supabase::SupabaseClient& client, Clock& clock, QString callLogId, Listener listener)
    : m_client(client), m_callLogId(std::move(callLogId)), m_listener(std::move(listener)) {
    supabase::StreamOptions options;
    options.table = kTable;
    options.equals = std::make_pair(QStringLiteral("id"), supabase::FilterValue(m_callLogId));
    m_stream = m_client.stream(
        std::move(options),
        [this](const Json& rows) {
            if (rows.is_array() && !rows.empty()) {
                try {
                    offer(statusOf(rows.front()));
                } catch (const std::exception&) {
                    // A mistyped status is no status.
                }
            }
        },
        [](std::exception_ptr) {});
    poll();
    m_timer = clock.periodic(kPollInterval, [this] { poll(); });
}

CallStatusWatch::~CallStatusWatch() {
    *m_alive = false;
    m_timer.reset();
    m_stream.reset();
}

void CallStatusWatch::offer(const std::optional<QString>& status) {
    if (!status || status->isEmpty() || status == m_last) {
        return;
    }
    // Stored before the call, so a listener that leads back here with the same status is not
    // called again.
    m_last = status;
    m_listener(*status);
}

QCoro::Task<> CallStatusWatch::poll() {
    // One request at a time: if a reply takes three seconds, the ticks in between do nothing.
    if (m_polling) {
        co_return;
    }
    m_polling = true;
    const auto alive = m_alive;
    std::optional<QString> status;
    try {
        const Json row = co_await m_client.from(kTable)
                             .select(QStringLiteral("status"))
                             .eq(QStringLiteral("id"), m_callLogId)
                             .maybeSingle();
        status = statusOf(row);
    } catch (...) {
        // The next tick tries again.
    }
    // After destruction even m_polling is out of bounds, so this check comes before any member is
    // touched.
    if (!*alive) {
        co_return;
    }
    // Reached after a failed request too; otherwise one failure would end polling for good.
    m_polling = false;
    offer(status);
}

}  // namespace zelmo
