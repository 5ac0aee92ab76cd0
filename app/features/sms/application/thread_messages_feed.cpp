/*
 * Joins a live stream of a thread's newest messages with a one-off read of the older ones, and
 * emits the joined list whenever either part changes. Each stream delivery goes through take(),
 * which starts readOlder() only when the stream's list has reached the read cap and its oldest
 * time has moved. A generation number ties each older read to the boundary it was started for. The
 * feed must be owned by a shared_ptr before start() is called.
 */
#include "features/sms/application/thread_messages_feed.h"

#include <QSet>

namespace zelmo {

ThreadMessagesFeed::ThreadMessagesFeed(std::shared_ptr<SmsRepository> repository, QString threadId, Sink sink)
    : m_repository(std::move(repository)), m_threadId(std::move(threadId)), m_sink(std::move(sink)) {}

void ThreadMessagesFeed::start() {
    // The feed owns the stream and the stream holds these callbacks, so a shared pointer here
    // would form a cycle and the feed would never be freed.
    const std::weak_ptr<ThreadMessagesFeed> weak = weak_from_this();
    m_stream = m_repository->watchMessages(
        m_threadId,
        [weak](std::vector<SmsMessage> newest) {
            if (const auto self = weak.lock(); self && !self->m_stopped) {
                self->take(std::move(newest));
            }
        },
        [weak](std::exception_ptr error) {
            if (const auto self = weak.lock(); self && !self->m_stopped) {
                self->m_sink.addError(std::move(error));
            }
        });
}

void ThreadMessagesFeed::stop() {
    // Set before the cancel, so a callback or an older read that finishes late finds the flag and
    // drops its result.
    m_stopped = true;
    if (m_stream) {
        m_stream->cancel();
    }
}

void ThreadMessagesFeed::take(std::vector<SmsMessage> newest) {
    m_newest = std::move(newest);
    const bool cut = m_newest.size() >= SmsRepository::kReadCap;
    const std::optional<QDateTime> through = cut ? std::optional(m_newest.back().createdAt) : std::nullopt;
    // A new message on top leaves the oldest time as it was, so the older part is kept and not
    // read again. A moved boundary makes it stale; it is cleared and the generation raised, even
    // when the list is no longer cut.
    if (through != m_olderThrough) {
        m_olderThrough = through;
        m_older.clear();
        ++m_generation;
        if (through) {
            readOlder(*through, m_generation);
        }
    }
    // Shows the newest messages at once; the older ones follow in a second emit when their read
    // ends.
    emitAll();
}

QCoro::Task<> ThreadMessagesFeed::readOlder(QDateTime through, quint64 generation) {
    // Keeps the feed alive across the suspension, since the caller drops the returned task. For
    // the same reason errors must be caught here: nobody awaits the task to receive them.
    const std::shared_ptr<ThreadMessagesFeed> self = shared_from_this();
    try {
        QCoro::Task<std::vector<SmsMessage>> reading = m_repository->messagesThrough(m_threadId, through);
        std::vector<SmsMessage> older = co_await std::move(reading);
        // If the boundary moves while read 1 is running, m_generation becomes 2 and the rows of
        // read 1 are dropped, so they cannot overwrite those of read 2.
        if (self->m_stopped || generation != self->m_generation) {
            co_return;
        }
        self->m_older = std::move(older);
        self->emitAll();
    } catch (...) {
        if (!self->m_stopped && generation == self->m_generation) {
            self->m_sink.addError(std::current_exception());
        }
    }
}

void ThreadMessagesFeed::emitAll() {
    std::vector<SmsMessage> all = m_newest;
    // The older read includes the boundary time itself, so the stream's oldest message comes back
    // in both parts. The stream's copy wins, as it is the one kept up to date.
    QSet<QString> seen;
    for (const SmsMessage& message : m_newest) {
        seen.insert(message.id);
    }
    for (const SmsMessage& message : m_older) {
        if (!seen.contains(message.id)) {
            all.push_back(message);
        }
    }
    m_sink.add(std::move(all));
}

}  // namespace zelmo
