/*
 * Keeps the log of messages, both accepted and refused, and a queue of scripted statuses for
 * coming requests. A message gets its time on being recorded, and can be found again by id if it
 * has one.
 */
#include "telephony_sim/provider/message_outbox.h"

#include <algorithm>

namespace zelmo::telsim {

// Each call uses up one status, oldest first. With 429 and 500 queued, two calls return them in
// that order and a third returns nothing.
std::optional<int> MessageOutbox::takeScriptedStatus() {
    if (m_statuses.empty()) {
        return std::nullopt;
    }
    const int status = m_statuses.front();
    m_statuses.pop_front();
    return status;
}

const MessageOutbox::Message& MessageOutbox::record(Message message) {
    // Overwrites whatever time the caller had set.
    message.at = m_clock.now();
    return m_messages.emplace_back(std::move(message));
}

// Refused messages are stored with an empty id, so an empty id must match nothing; otherwise it
// would find the first refusal. The result is null when there is no match.
const MessageOutbox::Message* MessageOutbox::find(const QString& id) const {
    const auto found = std::find_if(m_messages.begin(), m_messages.end(), [&id](const Message& m) { return !id.isEmpty() && m.id == id; });
    return found == m_messages.end() ? nullptr : &*found;
}

Json MessageOutbox::json() const {
    Json list = Json::array();
    for (const Message& message : m_messages) {
        // A refused message shows null for its id and cost, which keeps it apart from an accepted
        // one.
        list.push_back(Json{{"at", message.at.toUTC().toString(Qt::ISODateWithMs).toStdString()},
                            {"id", message.id.isEmpty() ? Json(nullptr) : Json(message.id.toStdString())},
                            {"from", message.from.toStdString()},
                            {"to", message.to.toStdString()},
                            {"text", message.text.toStdString()},
                            {"status", message.status},
                            {"parts", message.parts},
                            {"encoding", message.encoding.toStdString()},
                            {"cost", message.cost.isEmpty() ? Json(nullptr) : Json(message.cost.toStdString())}});
    }
    return list;
}

}  // namespace zelmo::telsim
