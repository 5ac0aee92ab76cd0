#pragma once

#include "features/voicemail/domain/voicemail.h"

#include "supabase/supabase_client.h"

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace zelmo {

class TableChanges;

// The live mailbox behind VoicemailRepository::watch: every message the user may read, newest first,
// read whole past the server's 1,000-row cap (archived messages count towards it too), at once and
// again after each change the table reports. Reads never overlap: changes heard during one are taken
// by one more read after it. A failed read or a malformed row is reported and the next change reads
// again; the server closing the channel is reported and ends the watch. Destroying the watch ends it
// silently; it must not outlive the client.
class VoicemailMailboxWatch {
public:
    using Listener = std::function<void(std::vector<Voicemail>)>;
    using ErrorListener = std::function<void(std::exception_ptr)>;

    VoicemailMailboxWatch(supabase::SupabaseClient& client, Listener onData, ErrorListener onError);
    ~VoicemailMailboxWatch();
    VoicemailMailboxWatch(const VoicemailMailboxWatch&) = delete;
    VoicemailMailboxWatch& operator=(const VoicemailMailboxWatch&) = delete;

private:
    QCoro::Task<> read();

    supabase::SupabaseClient& m_client;
    Listener m_onData;
    ErrorListener m_onError;
    std::unique_ptr<TableChanges> m_changes;
    // How many messages the last read gave: the next read asks for that many pages at once.
    int m_lastCount = 0;
    bool m_reading = false;
    bool m_readAgain = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace zelmo
