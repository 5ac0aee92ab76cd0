/*
 * Holds a realtime connection for a test and keeps every text message it receives, both raw and as
 * JSON, so that the test can search them afterwards. The constructor connects and join subscribes;
 * both wait by running the Qt event loop, and messages are taken in only while that loop runs.
 * find and changes just look through what has arrived, so a test that expects a later change has
 * to run the loop itself before it asks.
 */
#include "phoenix_socket.h"

#include <testing/event_loop.h>

namespace zelmo::backend_tests {

PhoenixSocket::PhoenixSocket(const BackendClient& client, const QString& vsn) : v2(vsn == QLatin1String("2.0.0")) {
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
        raw.push_back(text);
        const QByteArray bytes = text.toUtf8();
        // Parsing does not throw. Text that is not JSON is still stored, as a value that is no
        // object, so frames and raw stay in step and the searches pass over it.
        const Json json = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
        if (json.is_array() && json.size() == 5) {
            frames.push_back(Json{{"join_ref", json[0]}, {"ref", json[1]}, {"topic", json[2]}, {"event", json[3]},
                                  {"payload", json[4]}});
        } else {
            frames.push_back(json);
        }
    });
    QObject::connect(&socket, &QWebSocket::disconnected, [this] { closed = true; });
    QString url = client.url;
    url.replace(QLatin1String("http://"), QLatin1String("ws://"));
    socket.open(QUrl(url + QStringLiteral("/realtime/v1/websocket?vsn=%1&apikey=%2").arg(vsn, QString::fromLatin1(client.anonKey))));
    // Generous waits: the gateway serves every client on one event loop.
    zelmo::testing::pumpUntil([this] { return socket.state() == QAbstractSocket::ConnectedState || closed; }, 15000);
    connected = socket.state() == QAbstractSocket::ConnectedState;
}

void PhoenixSocket::send(const Json& joinRef, const Json& ref, const QString& topic, const char* event, const Json& payload) {
    const Json frame = v2 ? Json::array({joinRef, ref, topic.toStdString(), event, payload})
                          : Json{{"topic", topic.toStdString()}, {"event", event}, {"payload", payload}, {"ref", ref},
                                 {"join_ref", joinRef}};
    socket.sendTextMessage(QString::fromStdString(frame.dump()));
}

Json PhoenixSocket::join(const QString& topic, const QByteArray& token, const Json& bindings) {
    // Every join uses the ref "1", so the search starts after the frames already held; otherwise
    // the reply to an earlier join would match.
    const size_t from = frames.size();
    send("1", "1", topic, "phx_join",
         Json{{"config", Json{{"postgres_changes", bindings}}}, {"access_token", token.toStdString()}});
    zelmo::testing::pumpUntil([&] { return !find("phx_reply", "1", from).is_null(); }, 15000);
    // A missing notice is no failure: after two seconds the join goes on and returns its reply.
    zelmo::testing::pumpUntil([&] { return !find("system", nullptr, from).is_null(); }, 2000);
    return find("phx_reply", "1", from);
}

Json PhoenixSocket::find(const char* event, const Json& ref, size_t from) const {
    for (size_t i = from; i < frames.size(); ++i) {
        const Json& frame = frames[i];
        if (frame.is_object() && frame.value("event", Json()) == event && (ref.is_null() || frame.value("ref", Json()) == ref)) {
            return frame;
        }
    }
    // This becomes a JSON null, which callers test with is_null.
    return nullptr;
}

std::vector<Json> PhoenixSocket::changes() const {
    std::vector<Json> found;
    for (const Json& frame : frames) {
        if (frame.is_object() && frame.value("event", Json()) == "postgres_changes") {
            found.push_back(frame["payload"]["data"]);
        }
    }
    return found;
}

}  // namespace zelmo::backend_tests
