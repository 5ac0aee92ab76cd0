#include "telephony_sim/control_server.h"

#include "telephony_sim/signalling_server.h"

#include <QHostAddress>
#include <QHttpServerResponse>

namespace zelmo::telsim {
namespace {

QHttpServerResponse json(const Json& body) {
    return QHttpServerResponse(QByteArrayLiteral("application/json"), QByteArray::fromStdString(body.dump()));
}

QHttpServerResponse done() {
    return QHttpServerResponse(QHttpServerResponder::StatusCode::NoContent);
}

std::optional<RegistrationMode> modeNamed(const QString& name) {
    if (name == QLatin1String("normal")) return RegistrationMode::normal;
    if (name == QLatin1String("shortcut")) return RegistrationMode::shortcut;
    if (name == QLatin1String("silent")) return RegistrationMode::silent;
    if (name == QLatin1String("failing")) return RegistrationMode::failing;
    return std::nullopt;
}

Json callJson(const SimCallRecord& call) {
    Json json;
    json["callID"] = call.callId.toStdString();
    json["inbound"] = call.inbound;
    json["client_call_id"] = call.clientCallId ? Json(call.clientCallId->toStdString()) : Json(nullptr);
    json["destination_number"] = call.destinationNumber.toStdString();
    json["candidates"] = call.candidates.size();
    json["end_of_candidates"] = call.endOfCandidates;
    json["modifies"] = call.modifies;
    json["ended"] = call.ended;
    return json;
}

}  // namespace

ControlServer::ControlServer(SignallingServer& signalling) : m_signalling(signalling) {
    using Method = QHttpServerRequest::Method;
    m_http.route(QStringLiteral("/state"), Method::Get, [this] {
        Json calls = Json::array();
        for (const auto& [id, call] : m_signalling.calls()) {
            calls.push_back(callJson(call));
        }
        return json(Json{{"connections", m_signalling.connectionCount()},
                         {"logins", m_signalling.loginCount()},
                         {"calls", std::move(calls)}});
    });
    m_http.route(QStringLiteral("/mode/<arg>"), Method::Post, [this](const QString& name) {
        const auto mode = modeNamed(name);
        if (!mode) {
            return QHttpServerResponse(QHttpServerResponder::StatusCode::BadRequest);
        }
        m_signalling.setRegistrationMode(*mode);
        return done();
    });
    m_http.route(QStringLiteral("/ping"), Method::Post, [this] {
        m_signalling.sendPing(Json(QDateTime::currentMSecsSinceEpoch()));
        return done();
    });
    m_http.route(QStringLiteral("/drop"), Method::Post, [this] {
        m_signalling.dropConnection();
        return done();
    });
    m_http.route(QStringLiteral("/close"), Method::Post, [this] {
        m_signalling.closeConnection();
        return done();
    });
    m_http.route(QStringLiteral("/inbound/<arg>"), Method::Post, [this](const QString& caller) {
        const CallScript script;
        return json(Json{{"callID", m_signalling.placeInboundCall(caller, script.sdp).toStdString()}});
    });
    m_http.route(QStringLiteral("/hangup/<arg>"), Method::Post, [this](const QString& callId) {
        m_signalling.hangUp(callId);
        return done();
    });
}

quint16 ControlServer::listen(quint16 port) {
    const int bound = m_http.listen(QHostAddress::LocalHost, port);
    return bound > 0 ? static_cast<quint16>(bound) : 0;
}

}  // namespace zelmo::telsim
