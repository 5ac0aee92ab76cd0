/*
 * Keeps a mailbox list current by reading the whole table again after each signalled change. The
 * constructor subscribes and starts the first read; later changes call read() as well, and its two
 * flags fold overlapping requests together. The shared m_alive flag tells a suspended read that
 * the watch has ended.
 */
#include "features/voicemail/data/voicemail_mailbox_watch.h"

#include "core/data/paged_reader.h"
#include "core/data/row_reader.h"
#include "core/data/table_changes.h"

#include "supabase/order_direction.h"

namespace zelmo {
namespace {

const QString kTable = QStringLiteral("voicemails");

}  // namespace

VoicemailMailboxWatch::VoicemailMailboxWatch(supabase::SupabaseClient& client, Listener onData, ErrorListener onError)
    : m_client(client), m_onData(std::move(onData)), m_onError(std::move(onError)) {
    // The first read does not wait for the channel; the change signalled once it is live reads
    // again, so nothing changed in between is missed.
    m_changes = std::make_unique<TableChanges>(
        m_client, kTable, std::nullopt, [this] { read(); },
        [this](std::exception_ptr error) {
            *m_alive = false;
            // With the flag cleared, a read still under way ends without delivering anything after
            // this error.
            m_onError(std::move(error));
        });
    read();
}

VoicemailMailboxWatch::~VoicemailMailboxWatch() {
    *m_alive = false;
    m_changes.reset();
}

QCoro::Task<> VoicemailMailboxWatch::read() {
    // Three changes during one read set the same flag and so cause a single further read.
    if (m_reading) {
        m_readAgain = true;
        co_return;
    }
    m_reading = true;
    // This copy lives in the coroutine frame, so it can be tested even after the watch is
    // destroyed.
    const std::shared_ptr<bool> alive = m_alive;
    do {
        m_readAgain = false;
        supabase::QueryBuilder query = m_client.from(kTable).select();
        query.order(QStringLiteral("created_at"), supabase::descending);
        std::vector<Voicemail> messages;
        std::exception_ptr failure;
        try {
            QCoro::Task<Json> reading = PagedReader::readAllExpecting(std::move(query), QStringLiteral("id"), m_lastCount);
            const Json rows = co_await std::move(reading);
            for (const RowReader& row : RowReader::rows(rows, kTable)) {
                messages.push_back(Voicemail::fromMap(row.json()));
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // Must come before any member is touched, because the watch may have gone during the wait.
        if (!*alive) {
            co_return;
        }
        if (failure) {
            m_onError(failure);
        } else {
            m_lastCount = static_cast<int>(messages.size());
            m_onData(std::move(messages));
        }
    } while (*alive && m_readAgain);
    // The listeners may have destroyed the watch, hence the test before the member is written.
    if (*alive) {
        m_reading = false;
    }
}

}  // namespace zelmo
