#pragma once

#include "base/clock.h"
#include "base/timer.h"

#include "supabase/supabase_client.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zelmo {

// Follows one call log's status through the live query and a poll every second (the live query may
// miss a change), passing on each distinct non-empty status once, in the order first seen. Destroying
// the watch stops both; nothing is reported afterwards. Never fails: poll failures are skipped.
class CallStatusWatch {
public:
    using Listener = std::function<void(const QString& status)>;

    CallStatusWatch(supabase::SupabaseClient& client, Clock& clock, QString callLogId, Listener listener);
    ~CallStatusWatch();
    CallStatusWatch(const CallStatusWatch&) = delete;
    CallStatusWatch& operator=(const CallStatusWatch&) = delete;

    // Passes `status` on unless it is absent, empty or the last one passed on.
    void offer(const std::optional<QString>& status);

private:
    QCoro::Task<> poll();

    supabase::SupabaseClient& m_client;
    QString m_callLogId;
    Listener m_listener;
    std::optional<QString> m_last;
    bool m_polling = false;
    std::unique_ptr<supabase::TableStream> m_stream;
    std::unique_ptr<Timer> m_timer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace zelmo
