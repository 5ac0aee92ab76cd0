/*
 * Serves one client socket and the channels joined on it. Client text enters through receive(),
 * which answers heartbeats and handles joins, leaves and token updates; committed changes enter
 * through deliver(). Everything sent passes through send(), which checks the unsent backlog before
 * writing and reports it afterwards. m_channels, keyed by topic, is the state both directions
 * share. A channel stored there for a user holds part of that user's quota, so its removal has to
 * go together with giveBack().
 */
#include "realtime/realtime_session.h"

#include "auth/jwt.h"

#include <QWebSocket>

#include <cstdio>

namespace zelmo::gateway {
namespace {

constexpr const char* kDeactivated = "This account has been deactivated.";

// "realtime:bookings" becomes "bookings", the prefix being 9 characters long; a topic without it
// stays as it is.
QString channelName(const QString& topic) {
    return topic.startsWith(QLatin1String("realtime:")) ? topic.mid(9) : topic;
}

}  // namespace

RealtimeSession::RealtimeSession(std::unique_ptr<QWebSocket> socket, PhoenixFrame::Version version, Identity socketIdentity,
                                 const RequestAuthenticator& authenticator, const SchemaCatalog& catalog,
                                 VisibilityCheck& visibility, AccountStatus& accounts, ChannelQuota& quota,
                                 RealtimeBacklog& backlog, Clock& clock)
    : m_socket(std::move(socket)), m_version(version), m_socketIdentity(std::move(socketIdentity)),
      m_authenticator(authenticator), m_catalog(catalog), m_visibility(visibility), m_accounts(accounts), m_quota(quota),
      m_backlog(backlog), m_clock(clock), m_address(m_socket->peerAddress().toString()) {
    connect(m_socket.get(), &QWebSocket::textMessageReceived, this, [this](const QString& text) {
        // A frame that fails unexpectedly is dropped alone; the socket and its channels stay.
        try {
            receive(text);
        } catch (const std::exception&) {
            std::fprintf(stderr, "zelmo-gateway: realtime frame: unexpected failure\n");
        }
    });
    // The backlog also shrinks between sends, and this keeps the shared totals from counting bytes
    // that have already left.
    connect(m_socket.get(), &QWebSocket::bytesWritten, this, [this] { noteBacklog(); });
    // Clients heartbeat every 25-30 s; a socket silent for a minute is gone.
    m_lastFrame = m_clock.now();
    // With checks every 15 s, a socket last heard at 0 s passes the one at 60 s, which is not more
    // than 60, and is closed by the one at 75 s.
    m_idleCheck = m_clock.periodic(std::chrono::seconds(15), [this] {
        if (m_lastFrame.secsTo(m_clock.now()) > 60) {
            m_socket->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("heartbeat timeout"));
        }
    });
}

// The backlog and the quotas are shared with other sessions, so whatever this one still holds has
// to be returned here.
RealtimeSession::~RealtimeSession() {
    m_backlog.forget(this);
    for (const auto& [topic, channel] : m_channels) {
        giveBack(channel);
    }
}

// Must return exactly what join() took: one channel and as many bindings as the list holds. The
// list may therefore not change length after the join, which is why deliver() marks a binding
// unusable instead of removing it.
void RealtimeSession::giveBack(const Channel& channel) {
    if (!channel.quotaUser.isEmpty()) {
        m_quota.perUser.give(channel.quotaUser);
        m_quota.bindingsPerUser.give(channel.quotaUser, int(channel.bindings.size()));
    }
}

void RealtimeSession::dropChannel(const QString& topic) {
    const auto channel = m_channels.find(topic);
    if (channel == m_channels.end()) {
        return;
    }
    giveBack(channel->second);
    m_channels.erase(channel);
}

// Asked before every write. It may itself abort the socket, and later writes then stop at the
// state check.
bool RealtimeSession::mayWrite() {
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        return false;
    }
    // A client that does not keep up is dropped rather than buffered for without limit; it reconnects
    // and reads its data afresh, as after any lost connection.
    if (!keepsUp()) {
        dropBehind();
        return false;
    }
    return true;
}

// The size is logged before abort(), which discards the unsent data. Forgetting the session first
// takes its bytes out of the shared totals at once.
void RealtimeSession::dropBehind() {
    qWarning("realtime: dropping a client %lld bytes behind", static_cast<long long>(m_socket->bytesToWrite()));
    m_backlog.forget(this);
    m_socket->abort();
}

// The session that has to go may be this one or another with a larger backlog. At most one is
// dropped per call; if the totals are still too high, the next note picks another.
void RealtimeSession::noteBacklog() {
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        m_backlog.forget(this);
    } else if (RealtimeSession* over = m_backlog.note(this, owner(), m_socket->bytesToWrite())) {
        over->dropBehind();
    }
}

// The first channel charged to a user decides for the whole socket. Without one, the peer address
// is the owner, so sockets without a user are counted together by address.
QString RealtimeSession::owner() const {
    for (const auto& [topic, channel] : m_channels) {
        if (!channel.quotaUser.isEmpty()) {
            return channel.quotaUser;
        }
    }
    return m_address;
}

void RealtimeSession::send(const PhoenixFrame& frame) {
    if (mayWrite()) {
        m_socket->sendTextMessage(frame.encode(m_version));
        noteBacklog();
    }
}

void RealtimeSession::send(const PhoenixFrame& frame, const std::string& payloadText) {
    if (mayWrite()) {
        m_socket->sendTextMessage(frame.encode(m_version, payloadText));
        noteBacklog();
    }
}

// A flush is tried only past the limit, and the size left after it decides. Exactly the limit
// still counts as keeping up.
bool RealtimeSession::keepsUp() {
    if (m_socket->bytesToWrite() <= kMaxBacklogBytes) {
        return true;
    }
    m_socket->flush();  // a client that reads takes what the network carries right now
    return m_socket->bytesToWrite() <= kMaxBacklogBytes;
}

// Repeats the request's refs, by which the client matches the answer to its call.
void RealtimeSession::reply(const PhoenixFrame& request, const char* status, const Json& response) {
    send(PhoenixFrame{request.joinRef, request.ref, request.topic, "phx_reply",
                      Json{{"status", status}, {"response", response}}});
}

// The join ref is looked up in m_channels and is null for a topic not joined, so a channel's last
// messages must be pushed before it is dropped.
void RealtimeSession::push(const QString& topic, const char* event, const Json& payload) {
    const auto channel = m_channels.find(topic);
    send(PhoenixFrame{channel == m_channels.end() ? Json() : channel->second.joinRef, Json(), topic, event, payload});
}

void RealtimeSession::receive(const QString& text) {
    // Set before parsing: any text counts as a sign of life, even one that is not a frame.
    m_lastFrame = m_clock.now();
    const std::optional<PhoenixFrame> frame = PhoenixFrame::parse(text, m_version);
    if (!frame) {
        return;  // not a Phoenix frame; nothing sensible to answer
    }
    // The order of the branches matters. Heartbeats and joins come before the lookup because their
    // topic need not be joined yet; everything after it can rely on the channel being there. Other
    // events on a joined topic are ignored.
    const std::string& event = frame->event;
    if (frame->topic == QLatin1String("phoenix") && event == "heartbeat") {
        reply(*frame, "ok", Json::object());
    } else if (event == "phx_join") {
        join(*frame);
    } else if (!m_channels.count(frame->topic)) {
        reply(*frame, "error", Json{{"reason", "unmatched topic"}});
    } else if (event == "phx_leave") {
        reply(*frame, "ok", Json::object());
        dropChannel(frame->topic);
    } else if (event == "access_token") {
        updateToken(frame->topic, frame->payload);  // no reply, as the protocol has it
    }
}

// Builds the new channel on the side and stores it only after every check has passed. A refusal
// before dropChannel() leaves an earlier channel of the same topic running as it was.
void RealtimeSession::join(const PhoenixFrame& frame) {
    const QString& topic = frame.topic;
    const Json& payload = frame.payload.is_object() ? frame.payload : Json::object();
    Channel channel;
    // 1.0.0 clients may leave join_ref out of the join itself; it is the join's ref then.
    channel.joinRef = frame.joinRef.is_null() ? frame.ref : frame.joinRef;
    channel.identity = m_socketIdentity;
    const Json token = payload.value("access_token", Json());
    // A token starting with "sb_" is not taken as a user's token: the channel keeps the socket's
    // identity, as it does when no token is sent.
    if (token.is_string() && !QString::fromStdString(token.get<std::string>()).startsWith(QLatin1String("sb_"))) {
        const auto outcome = m_authenticator.identityFromToken(QByteArray::fromStdString(token.get<std::string>()));
        if (!outcome.identity) {
            reply(frame, "error", Json{{"reason", ("InvalidJWTToken: " + outcome.message).toStdString()}});
            return;
        }
        channel.identity = *outcome.identity;
    }
    // Checked before anything asks the database: a flood of joins past the caps costs nothing but this.
    const bool rejoin = m_channels.count(topic) > 0;
    if (!rejoin && int(m_channels.size()) >= m_quota.perSocket) {
        reply(frame, "error", Json{{"reason", "Too many channels on this connection"}});
        return;
    }
    // Only looks at the count; the slot is taken further down. A rejoin is let through because its
    // old channel gives a slot back first.
    if (!rejoin && m_quota.perUser.full(channel.identity.userId())) {
        reply(frame, "error", Json{{"reason", "Too many channels for this user"}});
        return;
    }
    const Json config = payload.value("config", Json::object());
    const Json changes = config.is_object() ? config.value("postgres_changes", Json::array()) : Json::array();
    if (changes.is_array() && changes.size() > size_t(m_quota.bindingsPerChannel)) {
        reply(frame, "error", Json{{"reason", "Too many bindings on this channel"}});
        return;
    }
    if (!m_accounts.mayListen(channel.identity)) {
        reply(frame, "error", Json{{"reason", kDeactivated}});
        return;
    }
    Json response = Json::array();
    for (const Json& entry : changes.is_array() ? changes : Json::array()) {
        std::optional<Binding> parsed = Binding::fromConfig(entry);
        // The pointer is null both for a table the catalogue does not know and for a binding on
        // the whole schema; validTable tells the two apart.
        const TableInfo* table = !parsed || parsed->table.isEmpty() ? nullptr : m_catalog.table(parsed->table);
        const bool validTable = parsed && parsed->schema == m_catalog.schema() && (parsed->table.isEmpty() || table != nullptr);
        // A filter needs a named table, since its column is looked up there. One entry that fails
        // refuses the whole join.
        if (!validTable ||
            (!parsed->column.isEmpty() && (table == nullptr || table->column(parsed->column) == nullptr))) {
            reply(frame, "error",
                  Json{{"reason", "Unable to subscribe to changes with given parameters. Please check Realtime is "
                                  "enabled for the given connect parameters: [event, schema, table, filter]"}});
            return;
        }
        Binding& binding = *parsed;
        binding.assignId();
        // The client gets its own entry back with the id added, and deliver() later names the
        // matching bindings by these ids.
        Json echoed = entry;
        echoed["id"] = binding.id;
        response.push_back(echoed);
        channel.bindings.push_back(std::move(binding));
    }
    // It has to go before the new one is charged. With a limit of 100 bindings, a user holding
    // 100, of which 20 are on this topic, falls to 80 and can take 20 again. A refusal after this
    // point leaves the topic without a channel.
    dropChannel(topic);  // a second join replaces the first
    const QString user = channel.identity.userId();
    if (!user.isEmpty() && !m_quota.perUser.take(user)) {
        reply(frame, "error", Json{{"reason", "Too many channels for this user"}});
        return;
    }
    if (!user.isEmpty() && !m_quota.bindingsPerUser.take(user, int(channel.bindings.size()))) {
        // The channel is not stored yet, so nothing else would return the slot just taken.
        m_quota.perUser.give(user);
        reply(frame, "error", Json{{"reason", "Too many bindings for this user"}});
        return;
    }
    // Set only once both quotas are taken. It stays empty for an identity without a user, and
    // giveBack() then returns nothing.
    channel.quotaUser = user;
    scheduleExpiry(topic, channel);
    m_channels[topic] = std::move(channel);
    reply(frame, "ok", Json{{"postgres_changes", response}});
    // Sent after the channel is stored, as push() reads the join ref from there. A join without
    // bindings gets only the reply.
    if (!response.empty()) {
        push(topic, "system", Json{{"extension", "postgres_changes"}, {"status", "ok"},
                                   {"message", "Subscribed to PostgreSQL"}, {"channel", channelName(topic).toStdString()}});
    }
}

// Replaces the channel's identity and expiry only. Its bindings stay, and so does quotaUser, so
// that giveBack() credits the user who was charged at the join.
void RealtimeSession::updateToken(const QString& topic, const Json& payload) {
    const Json token = payload.is_object() ? payload.value("access_token", Json()) : Json();
    if (!token.is_string()) {
        return;
    }
    const auto outcome = m_authenticator.identityFromToken(QByteArray::fromStdString(token.get<std::string>()));
    if (!outcome.identity) {
        closeChannel(topic, outcome.message);
        return;
    }
    if (!m_accounts.mayListen(*outcome.identity)) {
        closeChannel(topic, QString::fromLatin1(kDeactivated));
        return;
    }
    // receive() has checked that the topic is joined, so this finds the channel and does not
    // create one.
    Channel& channel = m_channels[topic];
    channel.identity = *outcome.identity;
    scheduleExpiry(topic, channel);
}

void RealtimeSession::closeChannelsOf(const QString& userId) {
    // Collected first, because closeChannel() erases from m_channels and would invalidate the
    // iterator of a loop over it.
    QStringList topics;
    for (const auto& [topic, channel] : m_channels) {
        if (channel.identity.userId() == userId) {
            topics << topic;
        }
    }
    for (const QString& topic : topics) {
        closeChannel(topic, QString::fromLatin1(kDeactivated));
    }
}

void RealtimeSession::scheduleExpiry(const QString& topic, Channel& channel) {
    // Comes first so that the timer of a replaced token cannot close a channel whose token was
    // renewed.
    channel.expiry.reset();
    const auto exp = Jwt::secondsClaim(channel.identity.claims, "exp");
    if (!exp) {
        return;
    }
    const double remainingSeconds = *exp - double(m_authenticator.nowSeconds());
    if (remainingSeconds > 24.0 * 3600) {
        return;  // long-lived project keys
    }
    // An expiry 90 s ahead gives 90000 ms. One already past is raised to 0, so the channel closes
    // as soon as the timer runs.
    const auto remainingMs = qint64(std::max(remainingSeconds, 0.0) * 1000);
    channel.expiry = m_clock.singleShot(std::chrono::milliseconds(remainingMs), [this, topic] {
        closeChannel(topic, QStringLiteral("Token has expired"));
    });
}

// The drop comes last: both pushes still need the channel's join ref.
void RealtimeSession::closeChannel(const QString& topic, const QString& message) {
    push(topic, "system", Json{{"extension", "system"}, {"status", "error"}, {"message", message.toStdString()},
                               {"channel", channelName(topic).toStdString()}});
    push(topic, "phx_close", Json::object());
    dropChannel(topic);
}

// Goes channel by channel, as each has its own identity and bindings. The matches are turned round
// from changes per binding to ids per change, so that a change goes out once per channel: if
// bindings 7 and 9 both match it, one frame carries the ids [7,9].
void RealtimeSession::deliver(const std::vector<Change>& changes, const std::vector<std::string>& messages) {
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        return;  // gone or dropped, and about to be removed
    }
    for (auto& [topic, channel] : m_channels) {
        std::vector<Json> ids(changes.size(), Json::array());
        std::vector<bool> oldHidden(changes.size(), false);
        const VisibilityCheck::Outcome& outcome = m_visibility.visible(channel.identity, changes, channel.bindings);
        for (size_t j = 0; j < channel.bindings.size(); ++j) {
            for (const size_t i : outcome.visible[j]) {
                // An empty message stands for a change whose table the catalogue does not know.
                if (!messages[i].empty()) {
                    ids[i].push_back(channel.bindings[j].id);
                }
            }
        }
        for (const size_t i : outcome.oldHidden) {
            oldHidden[i] = true;
        }
        for (const size_t j : outcome.unusable) {
            // Lasts as long as the channel: Binding::matches() is false for it from now on.
            channel.bindings[j].usable = false;
        }
        const PhoenixFrame frame{channel.joinRef, Json(), topic, "postgres_changes"};
        for (size_t i = 0; i < changes.size(); ++i) {
            if (!ids[i].empty()) {
                // The shared text is used unless this subscriber may not see the old values. If a
                // send drops the socket, the remaining ones do nothing, and m_channels stays
                // intact for this loop.
                send(frame, R"({"ids":)" + ids[i].dump() + R"(,"data":)" + (oldHidden[i] ? keyOnlyMessage(changes[i]) : messages[i]) + '}');
            }
        }
    }
}

// Builds the message anew, with old_record cut to the key columns, so the cost falls only on
// subscribers who need it.
std::string RealtimeSession::keyOnlyMessage(const Change& change) const {
    const TableInfo* table = m_catalog.table(change.table);
    return table == nullptr ? std::string("null") : change.message(*table, Change::columnsJson(*table), true);
}

}  // namespace zelmo::gateway
