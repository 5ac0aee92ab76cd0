#pragma once

#include "base/clock.h"
#include "base/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

namespace zelmo::telsim {

// The text messages sent through the provider API, kept for tests to read, and the answers tests
// script for the next sends (e.g. [422]: the next message is refused with 422).
class MessageOutbox {
public:
    struct Message {
        QDateTime at;
        QString id;  // empty when refused
        QString from;
        QString to;
        QString text;
        int status = 0;  // what the API answered
        int parts = 0;
        QString encoding;  // "GSM-7" or "UCS-2"
        QString cost;      // in US dollars, e.g. "0.0080"; empty when refused
        QStringList mediaUrls;
    };

    explicit MessageOutbox(Clock& clock) : m_clock(clock) {}

    void scriptStatuses(const std::vector<int>& statuses) { m_statuses.insert(m_statuses.end(), statuses.begin(), statuses.end()); }
    // The scripted answer due for the next send, if any (taken).
    std::optional<int> takeScriptedStatus();
    // Records a send and returns its entry.
    const Message& record(Message message);
    // The message the API took under `id`, if any.
    const Message* find(const QString& id) const;
    const std::vector<Message>& messages() const { return m_messages; }
    Json json() const;

private:
    Clock& m_clock;
    std::deque<int> m_statuses;
    std::vector<Message> m_messages;
};

}  // namespace zelmo::telsim
