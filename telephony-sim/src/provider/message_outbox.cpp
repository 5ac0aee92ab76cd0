#include "telephony_sim/provider/message_outbox.h"

namespace zelmo::telsim {

std::optional<int> MessageOutbox::takeScriptedStatus() {
    if (m_statuses.empty()) {
        return std::nullopt;
    }
    const int status = m_statuses.front();
    m_statuses.pop_front();
    return status;
}

const MessageOutbox::Message& MessageOutbox::record(QString id, QString from, QString to, QString text, int status) {
    return m_messages.emplace_back(Message{m_clock.now(), std::move(id), std::move(from), std::move(to), std::move(text), status});
}

Json MessageOutbox::json() const {
    Json list = Json::array();
    for (const Message& message : m_messages) {
        list.push_back(Json{{"at", message.at.toUTC().toString(Qt::ISODateWithMs).toStdString()},
                            {"id", message.id.isEmpty() ? Json(nullptr) : Json(message.id.toStdString())},
                            {"from", message.from.toStdString()},
                            {"to", message.to.toStdString()},
                            {"text", message.text.toStdString()},
                            {"status", message.status}});
    }
    return list;
}

}  // namespace zelmo::telsim
