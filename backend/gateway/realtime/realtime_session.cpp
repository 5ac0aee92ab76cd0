#include "realtime/realtime_session.h"

#include <QWebSocket>

namespace zelmo::gateway {
namespace {

QString channelName(const QString& topic) {
    return topic.startsWith(QLatin1String("realtime:")) ? topic.mid(9) : topic;
}

Json parseRecord(const QByteArray& text) {
    return text.isEmpty() ? Json() : Json::parse(text.begin(), text.end(), nullptr, false);
}

}  // namespace

RealtimeSession::RealtimeSession(std::unique_ptr<QWebSocket> socket, Identity socketIdentity,
                                 const RequestAuthenticator& authenticator, const SchemaCatalog& catalog,
                                 VisibilityCheck& visibility, Clock& clock)
    : m_socket(std::move(socket)), m_socketIdentity(std::move(socketIdentity)), m_authenticator(authenticator),
      m_catalog(catalog), m_visibility(visibility), m_clock(clock) {
    connect(m_socket.get(), &QWebSocket::textMessageReceived, this, [this](const QString& text) { receive(text); });
    // Clients heartbeat every 25-30 s; a socket silent for a minute is gone.
    m_lastFrame = m_clock.now();
    m_idleCheck = m_clock.periodic(std::chrono::seconds(15), [this] {
        if (m_lastFrame.secsTo(m_clock.now()) > 60) {
            m_socket->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("heartbeat timeout"));
        }
    });
}

RealtimeSession::~RealtimeSession() = default;

void RealtimeSession::reply(const QString& topic, const Json& ref, const char* status, const Json& response) {
    const Json frame{{"topic", topic.toStdString()},
                     {"event", "phx_reply"},
                     {"payload", Json{{"status", status}, {"response", response}}},
                     {"ref", ref}};
    m_socket->sendTextMessage(QString::fromStdString(frame.dump()));
}

void RealtimeSession::push(const QString& topic, const char* event, const Json& payload) {
    const Json frame{{"topic", topic.toStdString()}, {"event", event}, {"payload", payload}, {"ref", nullptr}};
    m_socket->sendTextMessage(QString::fromStdString(frame.dump()));
}

void RealtimeSession::receive(const QString& text) {
    m_lastFrame = m_clock.now();
    const QByteArray bytes = text.toUtf8();
    const Json frame = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (frame.is_discarded() || !frame.is_object() || !frame.value("topic", Json()).is_string() ||
        !frame.value("event", Json()).is_string()) {
        return;  // not a Phoenix frame; nothing sensible to answer
    }
    const QString topic = QString::fromStdString(frame["topic"].get<std::string>());
    const std::string event = frame["event"].get<std::string>();
    const Json ref = frame.value("ref", Json());
    const Json payload = frame.value("payload", Json::object());
    if (topic == QLatin1String("phoenix") && event == "heartbeat") {
        reply(topic, ref, "ok", Json::object());
    } else if (event == "phx_join") {
        join(topic, ref, payload);
    } else if (!m_channels.count(topic)) {
        reply(topic, ref, "error", Json{{"reason", "unmatched topic"}});
    } else if (event == "phx_leave") {
        m_channels.erase(topic);
        reply(topic, ref, "ok", Json::object());
    } else if (event == "access_token") {
        updateToken(topic, payload);  // no reply, as the protocol has it
    }
}

void RealtimeSession::join(const QString& topic, const Json& ref, const Json& payload) {
    Channel channel;
    channel.identity = m_socketIdentity;
    const Json token = payload.value("access_token", Json());
    if (token.is_string() && !QString::fromStdString(token.get<std::string>()).startsWith(QLatin1String("sb_"))) {
        const auto outcome = m_authenticator.identityFromToken(QByteArray::fromStdString(token.get<std::string>()));
        if (!outcome.identity) {
            reply(topic, ref, "error", Json{{"reason", ("InvalidJWTToken: " + outcome.message).toStdString()}});
            return;
        }
        channel.identity = *outcome.identity;
    }
    const Json config = payload.value("config", Json::object());
    const Json changes = config.is_object() ? config.value("postgres_changes", Json::array()) : Json::array();
    Json response = Json::array();
    for (const Json& entry : changes.is_array() ? changes : Json::array()) {
        Binding binding;
        binding.event = QString::fromStdString(entry.value("event", std::string("*"))).toUpper();
        binding.schema = QString::fromStdString(entry.value("schema", std::string("public")));
        binding.table = QString::fromStdString(entry.value("table", std::string()));
        binding.filter = QString::fromStdString(entry.value("filter", std::string()));
        const bool validEvent = QStringList{QStringLiteral("*"), QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                                            QStringLiteral("DELETE")}
                                    .contains(binding.event);
        const TableInfo* table = binding.table.isEmpty() ? nullptr : m_catalog.table(binding.table);
        const bool validTable = binding.schema == m_catalog.schema() && (binding.table.isEmpty() || table != nullptr);
        if (!validEvent || !validTable || !binding.parseFilter() ||
            (!binding.column.isEmpty() && (table == nullptr || table->column(binding.column) == nullptr))) {
            reply(topic, ref, "error",
                  Json{{"reason", "Unable to subscribe to changes with given parameters. Please check Realtime is "
                                  "enabled for the given connect parameters: [event, schema, table, filter]"}});
            return;
        }
        binding.assignId();
        Json echoed = entry;
        echoed["id"] = binding.id;
        response.push_back(echoed);
        channel.bindings.push_back(std::move(binding));
    }
    m_channels.erase(topic);  // a second join replaces the first
    scheduleExpiry(topic, channel);
    m_channels[topic] = std::move(channel);
    reply(topic, ref, "ok", Json{{"postgres_changes", response}});
    if (!response.empty()) {
        push(topic, "system", Json{{"extension", "postgres_changes"}, {"status", "ok"},
                                   {"message", "Subscribed to PostgreSQL"}, {"channel", channelName(topic).toStdString()}});
    }
}

void RealtimeSession::updateToken(const QString& topic, const Json& payload) {
    const Json token = payload.value("access_token", Json());
    if (!token.is_string()) {
        return;
    }
    const auto outcome = m_authenticator.identityFromToken(QByteArray::fromStdString(token.get<std::string>()));
    if (!outcome.identity) {
        closeChannel(topic, outcome.message);
        return;
    }
    Channel& channel = m_channels[topic];
    channel.identity = *outcome.identity;
    scheduleExpiry(topic, channel);
}

void RealtimeSession::scheduleExpiry(const QString& topic, Channel& channel) {
    channel.expiry.reset();
    const auto exp = channel.identity.claims.find("exp");
    if (exp == channel.identity.claims.end() || !exp->is_number()) {
        return;
    }
    const qint64 remainingMs = (exp->get<qint64>() - m_authenticator.nowSeconds()) * 1000;
    if (remainingMs > 24LL * 3600 * 1000) {
        return;  // long-lived project keys
    }
    channel.expiry = m_clock.singleShot(std::chrono::milliseconds(std::max<qint64>(remainingMs, 0)), [this, topic] {
        closeChannel(topic, QStringLiteral("Token has expired"));
    });
}

void RealtimeSession::closeChannel(const QString& topic, const QString& message) {
    push(topic, "system", Json{{"extension", "system"}, {"status", "error"}, {"message", message.toStdString()},
                               {"channel", channelName(topic).toStdString()}});
    push(topic, "phx_close", Json::object());
    m_channels.erase(topic);
}

void RealtimeSession::deliver(const Change& change) {
    const TableInfo* table = m_catalog.table(change.table);
    if (table == nullptr) {
        return;
    }
    for (auto& [topic, channel] : m_channels) {
        Json ids = Json::array();
        for (const Binding& binding : channel.bindings) {
            if (binding.matches(change.schema, change.table, change.type) &&
                m_visibility.visible(channel.identity, change, binding)) {
                ids.push_back(binding.id);
            }
        }
        if (ids.empty()) {
            continue;
        }
        Json columns = Json::array();
        for (const ColumnInfo& column : table->columns) {
            columns.push_back(Json{{"name", column.name.toStdString()}, {"type", column.typeName.toStdString()}});
        }
        Json data{{"schema", change.schema.toStdString()},
                  {"table", change.table.toStdString()},
                  {"type", change.type.toStdString()},
                  {"commit_timestamp", change.commitTimestamp.toStdString()},
                  {"columns", columns}};
        if (change.type != QLatin1String("DELETE")) {
            data["record"] = parseRecord(change.record);
        }
        if (change.type != QLatin1String("INSERT")) {
            data["old_record"] = parseRecord(change.oldRecord);
        }
        data["errors"] = nullptr;
        push(topic, "postgres_changes", Json{{"ids", ids}, {"data", data}});
    }
}

}  // namespace zelmo::gateway
