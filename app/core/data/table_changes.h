#pragma once

#include "supabase/filter_value.h"
#include "supabase/supabase_client.h"

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace zelmo {

// Tells when the rows of a table may have changed, without reading them: once the realtime
// subscription is live, again every time it is live after a reconnect (changes made meanwhile are
// not replayed), and on every insert, update or delete the user may see. Listeners re-read or
// re-count what they show; nothing is capped by the server's row limit.
//
// Channel errors recover by themselves and are not reported; the server closing the channel for
// good ends the signal with `onEnd`. Destroying it (or cancel()) leaves the channel; no callback
// runs afterwards. It must not outlive the client.
class TableChanges {
public:
    using Callback = std::function<void()>;
    using EndCallback = std::function<void(std::exception_ptr error)>;

    // `equals`: only the rows whose column holds that value.
    TableChanges(supabase::SupabaseClient& client, QString table,
                 std::optional<std::pair<QString, supabase::FilterValue>> equals, Callback onChange,
                 EndCallback onEnd = {});
    ~TableChanges();
    TableChanges(const TableChanges&) = delete;
    TableChanges& operator=(const TableChanges&) = delete;

    void cancel();

private:
    supabase::SupabaseClient& m_client;
    std::shared_ptr<supabase::RealtimeChannel> m_channel;
};

}  // namespace zelmo
