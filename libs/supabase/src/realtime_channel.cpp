/*
 * Runs one Phoenix channel over the client's shared socket: it joins a topic, passes database
 * changes to the registered callbacks and joins again after failures. subscribe() joins at once or
 * opens the socket and waits for socketOpened(); from then on handle() routes incoming frames to
 * joined(), failed() or dispatch(). m_wanted tells whether the caller still wants the channel,
 * m_state how far the join has come, and a rejoin depends on them. Bindings belong before
 * subscribe(), because the join message carries them and the reply is matched to them by position.
 */
#include "supabase/realtime_channel.h"

#include "supabase/realtime_client.h"
#include "supabase/reconnect_backoff.h"

#include <QLoggingCategory>

#include <algorithm>

namespace zelmo::supabase {
namespace {

Q_LOGGING_CATEGORY(lcChannel, "zelmo.supabase.realtime")

constexpr std::chrono::seconds kJoinTimeout(10);

// A missing key, a value that is not a string and a parent that is not an object read as an empty
// string, so frames can be probed without further checks. A missing field therefore compares equal
// to an empty one.
QString text(const Json& object, const char* key) {
    return object.is_object() && object.contains(key) && object[key].is_string()
               ? QString::fromStdString(object[key].get<std::string>())
               : QString();
}

}  // namespace

RealtimeChannel::RealtimeChannel(RealtimeClient& client, Clock& clock, QString name)
    : m_client(client), m_clock(clock), m_topic(QStringLiteral("realtime:") + name) {}

RealtimeChannel& RealtimeChannel::onPostgresChanges(PostgresChangesFilter filter, ChangeCallback callback) {
    // The server id stays unset until joined() fills it in, and dispatch() skips a binding without
    // one.
    m_bindings.append(Binding{std::move(filter), std::move(callback), std::nullopt});
    return *this;
}

void RealtimeChannel::subscribe(StatusCallback callback) {
    m_statusCallback = std::move(callback);
    m_wanted = true;
    if (m_client.isConnected()) {
        join();
    } else {
        // The join cannot be sent yet; the client calls socketOpened() once the connection is up,
        // and that sends it.
        m_state = State::Joining;
        m_client.connectSocket();
    }
}

void RealtimeChannel::report(ChannelStatus status, const QString& message) {
    if (m_statusCallback) {
        // The callback may remove this channel; keep it alive until it returns.
        const auto callback = m_statusCallback;
        callback(status, message);
    }
}

void RealtimeChannel::join() {
    m_rejoinTimer.reset();
    m_state = State::Joining;
    // A fresh ref for each attempt lets handle() drop a late reply to an earlier join, since it no
    // longer equals m_joinRef.
    m_joinRef = m_client.nextRef();
    Json bindings = Json::array();
    for (const Binding& binding : m_bindings) {
        bindings.push_back(binding.filter.toJson());
    }
    Json payload{{"config",
                  {{"broadcast", {{"ack", false}, {"self", false}}},
                   {"presence", {{"key", ""}, {"enabled", false}}},
                   {"postgres_changes", bindings},
                   {"private", false}}}};
    // With neither a user token nor a project key in JWT form, the field is left out.
    if (const std::optional<QString> token = m_client.joinToken()) {
        payload["access_token"] = token->toStdString();
    }
    const Json frame{{"topic", m_topic.toStdString()},
                     {"event", "phx_join"},
                     {"payload", payload},
                     {"ref", m_joinRef.toStdString()},
                     {"join_ref", m_joinRef.toStdString()}};
    if (!m_client.send(frame)) {
        return;  // the socket is down; socketOpened() joins again
    }
    // Armed only after the frame was handed to the socket. A reply, a lost socket or leave()
    // resets the timer; otherwise ten seconds of silence count as a failure and lead to a rejoin.
    m_joinTimeout = m_clock.singleShot(kJoinTimeout, [this] {
        failed(ChannelStatus::TimedOut, QStringLiteral("No reply to the join request"));
    });
}

void RealtimeChannel::socketOpened() {
    // An Errored channel recovers here when the socket returns. One that was left is no longer
    // wanted and stays out.
    if (m_wanted && m_state != State::Joined) {
        join();
    }
}

void RealtimeChannel::socketLost() {
    // Neither timer is of use without a socket: the next socketOpened() starts the join itself.
    m_joinTimeout.reset();
    m_rejoinTimer.reset();
    // A channel that is already Errored has reported its failure and does not report again for the
    // lost socket.
    if (m_wanted && (m_state == State::Joined || m_state == State::Joining)) {
        m_state = State::Errored;
        report(ChannelStatus::ChannelError, QStringLiteral("The realtime connection was lost"));
    }
}

void RealtimeChannel::pushAccessToken() {
    if (m_state != State::Joined) {
        return;
    }
    const std::optional<QString> token = m_client.joinToken();
    if (!token) {
        return;
    }
    // Renews the token within the running join, which join_ref identifies, so the channel need not
    // be joined again.
    m_client.send(Json{{"topic", m_topic.toStdString()},
                       {"event", "access_token"},
                       {"payload", {{"access_token", token->toStdString()}}},
                       {"ref", m_client.nextRef().toStdString()},
                       {"join_ref", m_joinRef.toStdString()}});
}

void RealtimeChannel::leave() {
    // Cleared first, so that neither a reopened socket nor scheduleRejoin() brings the channel
    // back.
    m_wanted = false;
    m_joinTimeout.reset();
    m_rejoinTimer.reset();
    if (m_state == State::Joined || m_state == State::Joining) {
        m_client.send(Json{{"topic", m_topic.toStdString()},
                           {"event", "phx_leave"},
                           {"payload", Json::object()},
                           {"ref", m_client.nextRef().toStdString()},
                           {"join_ref", m_joinRef.toStdString()}});
    }
    // In this state handle() ignores the phx_close with which the server answers the leave. No
    // status is reported from here; that is up to the caller.
    m_state = State::Closed;
}

void RealtimeChannel::failed(ChannelStatus status, const QString& message) {
    m_joinTimeout.reset();
    m_state = State::Errored;
    qCInfo(lcChannel) << m_topic << "failed:" << message;
    // The callback in report() comes last because it may remove this channel. With the rejoin
    // timer already set, a leave() made in that callback cancels it too.
    scheduleRejoin();
    report(status, message);
}

void RealtimeChannel::scheduleRejoin() {
    if (!m_wanted) {
        return;
    }
    // The attempt count grows with each failure and returns to zero in joined(). If the socket is
    // down when the timer fires, nothing happens, because socketOpened() will join.
    m_rejoinTimer = m_clock.singleShot(reconnectBackoff(m_rejoinAttempts++), [this] {
        if (m_client.isConnected()) {
            join();
        }
    });
}

// Accepts the join only if the server echoes the bindings in the order in which join() sent them.
// A different number of bindings goes through failed() and is tried again.
void RealtimeChannel::joined(const Json& response) {
    const Json serverBindings =
        response.is_object() && response.contains("postgres_changes") ? response["postgres_changes"] : Json::array();
    if (!serverBindings.is_array() || static_cast<qsizetype>(serverBindings.size()) != m_bindings.size()) {
        failed(ChannelStatus::ChannelError, QStringLiteral("The server did not accept every change binding"));
        return;
    }
    for (qsizetype i = 0; i < m_bindings.size(); ++i) {
        const Json& server = serverBindings[static_cast<size_t>(i)];
        const Json mine = m_bindings[i].filter.toJson();
        for (const char* key : {"event", "schema", "table", "filter"}) {
            if (text(server, key) != text(mine, key)) {
                // Unlike a wrong number of bindings, altered content ends the subscription:
                // leave() clears m_wanted, so no rejoin follows.
                leave();
                report(ChannelStatus::ChannelError, QStringLiteral("The server changed a change binding"));
                return;
            }
        }
        // Later change events name their bindings by this id. It is replaced on every successful
        // join, as the server may hand out new ones.
        m_bindings[i].serverId = server.contains("id") && server["id"].is_number_integer()
                                     ? std::optional<qint64>(server["id"].get<qint64>())
                                     : std::nullopt;
    }
    m_state = State::Joined;
    m_rejoinAttempts = 0;
    report(ChannelStatus::Joined);
    // Without bindings there is no postgres_changes system message to wait for, so the channel
    // counts as subscribed now. Otherwise handle() reports it when that message arrives.
    if (m_bindings.isEmpty()) {
        report(ChannelStatus::Subscribed);
    }
}

void RealtimeChannel::handle(const Json& frame) {
    const QString event = text(frame, "event");
    const Json payload = frame.contains("payload") ? frame["payload"] : Json::object();
    if (event == QLatin1String("phx_reply")) {
        // Replies to token updates, leaves and earlier joins carry a different ref and end here.
        if (m_state != State::Joining || text(frame, "ref") != m_joinRef) {
            return;
        }
        m_joinTimeout.reset();
        const Json response = payload.contains("response") ? payload["response"] : Json::object();
        if (text(payload, "status") == QLatin1String("ok")) {
            joined(response);
        } else {
            failed(ChannelStatus::ChannelError, text(response, "reason"));
        }
    } else if (event == QLatin1String("system")) {
        const bool ok = text(payload, "status") == QLatin1String("ok");
        if (ok && text(payload, "extension") == QLatin1String("postgres_changes")) {
            report(ChannelStatus::Subscribed, text(payload, "message"));
        } else if (!ok) {
            // A system-level error precedes the server closing the channel (e.g. the token expired):
            // that close is to be answered with a rejoin, not taken as final.
            m_closingAfterSystemError = text(payload, "extension") == QLatin1String("system");
            report(ChannelStatus::ChannelError, text(payload, "message"));
        }
    } else if (event == QLatin1String("postgres_changes")) {
        dispatch(payload);
    } else if (event == QLatin1String("phx_error")) {
        failed(ChannelStatus::ChannelError, QStringLiteral("The channel crashed on the server"));
    } else if (event == QLatin1String("phx_close")) {
        // Closed was set by leave() or an earlier close, so there is nothing new to report.
        if (m_state == State::Closed) {
            return;
        }
        // Reading the flag also clears it, so one system error excuses one close. Without it the
        // close is final and m_wanted is dropped.
        if (std::exchange(m_closingAfterSystemError, false)) {
            failed(ChannelStatus::ChannelError, QStringLiteral("The server closed the channel"));
        } else {
            m_wanted = false;
            m_state = State::Closed;
            m_joinTimeout.reset();
            report(ChannelStatus::Closed);
        }
    }
}

void RealtimeChannel::dispatch(const Json& payload) {
    const Json ids = payload.contains("ids") ? payload["ids"] : Json::array();
    const std::optional<PostgresChange> change =
        PostgresChange::fromData(payload.contains("data") ? payload["data"] : Json(nullptr));
    if (!change || !ids.is_array()) {
        return;
    }
    // Copy: a callback may add or remove channels.
    const QList<Binding> bindings = m_bindings;
    for (const Binding& binding : bindings) {
        // A change may list several ids: with [7, 9], the bindings holding server id 7 or 9 are
        // called, provided that their filter asks for this event type or for all of them.
        const bool idMatches = binding.serverId && std::find(ids.begin(), ids.end(), Json(*binding.serverId)) != ids.end();
        const bool eventMatches = binding.filter.event == ChangeEvent::All || binding.filter.event == change->type;
        if (idMatches && eventMatches) {
            binding.callback(*change);
        }
    }
}

}  // namespace zelmo::supabase
