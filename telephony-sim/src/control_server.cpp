/*
 * An HTTP interface on the loopback address through which tests steer the signalling server and
 * read its state as JSON. The constructor sets up the routes that need just the signalling server
 * and, when a TelephonyStandIn is given, adds those for its provider, recordings, demo calls and
 * messages. Request bodies go through readers that return nothing when the body does not fit,
 * which the route turns into a 400 before it changes anything. The handlers keep references to
 * both objects, so these have to outlive this server.
 */
#include "telephony_sim/control_server.h"

#include "message_control_routes.h"
#include "provider_control_routes.h"

#include "telephony_sim/signalling_server.h"
#include "telephony_sim/telephony_stand_in.h"

#include <QHostAddress>
#include <QHttpServerResponse>

#include <algorithm>

namespace zelmo::telsim {
namespace {

QHttpServerResponse json(const Json& body) {
    return QHttpServerResponse(QByteArrayLiteral("application/json"), QByteArray::fromStdString(body.dump()));
}

// For the routes that add something; the answer carries the id under which it was added.
QHttpServerResponse created(const Json& body) {
    return QHttpServerResponse(QByteArrayLiteral("application/json"), QByteArray::fromStdString(body.dump()),
                               QHttpServerResponder::StatusCode::Created);
}

QHttpServerResponse done() {
    return QHttpServerResponse(QHttpServerResponder::StatusCode::NoContent);
}

// The match is exact and case-sensitive; any other name gives nothing, which the route answers
// with 400.
std::optional<RegistrationMode> modeNamed(const QString& name) {
    if (name == QLatin1String("normal")) return RegistrationMode::normal;
    if (name == QLatin1String("shortcut")) return RegistrationMode::shortcut;
    if (name == QLatin1String("silent")) return RegistrationMode::silent;
    if (name == QLatin1String("failing")) return RegistrationMode::failing;
    return std::nullopt;
}

Json mediaJson(const SimMediaPeer& media) {
    Json json;
    json["heard_tone"] = media.heardTone();
    // Before the first window the level is minus infinity, which JSON has no number for, so the
    // window count decides between a number and null.
    json["last_rms_db"] = media.receivedWindows() > 0 ? Json(media.lastRmsDb()) : Json(nullptr);
    json["received_energy"] = media.receivedEnergy();
    json["received_windows"] = media.receivedWindows();
    json["silent"] = media.isSilent();
    json["closed"] = media.isClosed();
    json["failure"] = media.failure().toStdString();
    return json;
}

Json reportJson(const CallReportRecord& report) {
    Json json;
    json["at"] = report.at.toString(Qt::ISODateWithMs).toStdString();
    json["query"] = report.query.toStdString();
    json["content_type"] = report.contentType.toStdString();
    json["call_report_id"] = report.callReportId.toStdString();
    json["call_id"] = report.callId.toStdString();
    json["voice_sdk_id"] = report.voiceSdkId ? Json(report.voiceSdkId->toStdString()) : Json(nullptr);
    // Null tells a report without a segment apart from one with segment 0.
    json["segment"] = report.segment ? Json(*report.segment) : Json(nullptr);
    json["status"] = report.status;
    json["problem"] = report.problem.toStdString();
    json["size"] = report.body.size();
    // A body that was not JSON shows as null; size still gives its length in bytes, and problem
    // says why it was refused.
    json["body"] = report.json.is_discarded() ? Json(nullptr) : report.json;
    return json;
}

// An invalid time stands for a moment that has not come, such as the answer of a call still
// ringing, and becomes null. Valid times are given in UTC with milliseconds.
Json timeJson(const QDateTime& time) {
    return time.isValid() ? Json(time.toUTC().toString(Qt::ISODateWithMs).toStdString()) : Json(nullptr);
}

// media may be null, and then the "media" member is left out instead of being set to null.
Json callJson(const SimCallRecord& call, const SimMediaPeer* media) {
    Json json;
    json["callID"] = call.callId.toStdString();
    json["inbound"] = call.inbound;
    json["client_call_id"] = call.clientCallId ? Json(call.clientCallId->toStdString()) : Json(nullptr);
    json["destination_number"] = call.destinationNumber.toStdString();
    json["call_control_id"] = call.callControlId.toStdString();
    json["call_leg_id"] = call.legId.toStdString();
    json["call_session_id"] = call.sessionId.toStdString();
    json["credential_id"] = call.credentialId.toStdString();
    json["from"] = call.from.toStdString();
    json["to"] = call.to.toStdString();
    json["answered"] = call.answered;
    json["voicemail"] = call.voicemail;
    json["start_time"] = timeJson(call.startTime);
    json["answer_time"] = timeJson(call.answerTime);
    json["end_time"] = timeJson(call.endTime);
    // The cause is empty until the call has ended, and shows as null until then.
    json["hangup_cause"] = call.hangupCause.isEmpty() ? Json(nullptr) : Json(call.hangupCause.toStdString());
    // Gives just the number of candidates, whereas modifies below is passed on in full.
    json["candidates"] = call.candidates.size();
    json["end_of_candidates"] = call.endOfCandidates;
    json["modifies"] = call.modifies;
    json["ended"] = call.ended;
    if (media) {
        json["media"] = mediaJson(*media);
    }
    return json;
}

// delivered has three states: true, false, and null when no result is held for the event.
Json eventJson(const SignallingServer::Event& event) {
    return Json{{"at", timeJson(event.at)},
                {"callID", event.callId.toStdString()},
                {"event_type", event.eventType.toStdString()},
                {"payload", event.payload},
                {"delivered", event.delivered ? Json(*event.delivered) : Json(nullptr)}};
}

// A braced list of pairs that each begin with a string becomes a JSON object, here and in the
// other builders.
Json requestJson(const ProviderRequestRecord& record) {
    return Json{{"at", timeJson(record.at)},
                {"method", record.method.toStdString()},
                {"path", record.path.toStdString()},
                {"query", record.query.toStdString()},
                {"key_valid", record.keyValid},
                {"body", record.body},
                {"status", record.status}};
}

// The body of POST /recordings; nothing when it does not fit.
std::optional<RecordingLibrary::Recording> recordingOf(const QByteArray& body) {
    // With exceptions off, a malformed body parses to a discarded value, which the object check
    // below turns into nothing.
    const Json json = Json::parse(body.begin(), body.end(), nullptr, false);
    // The object check has to come first, since value() throws on anything else. A missing id
    // reads as null and fails the string check.
    if (!json.is_object() || !json.value("id", Json()).is_string()) {
        return std::nullopt;
    }
    // A recording sent without a duration lasts 30 seconds. A duration that is given has to be an
    // integer: 1500 passes, 1500.5 and "1500" do not.
    const Json duration = json.value("duration_ms", Json(30000));
    const Json control = json.value("call_control_id", Json());
    // The call id may be missing, null or a string; the first two both end up as an empty QString.
    if (!duration.is_number_integer() || !(control.is_null() || control.is_string())) {
        return std::nullopt;
    }
    return RecordingLibrary::Recording{QString::fromStdString(json["id"].get<std::string>()), duration.get<qint64>(),
                                       control.is_string() ? QString::fromStdString(control.get<std::string>()) : QString(),
                                       {}};
}

// The body of POST /inbound; nothing when it does not fit.
std::optional<SignallingServer::InboundCall> inboundCallOf(const QByteArray& body) {
    const Json json = Json::parse(body.begin(), body.end(), nullptr, false);
    // Gives nothing both for a missing member and for one that is not a string, so callers that
    // must tell the two apart need a check of their own.
    const auto textAt = [&json](const char* key) {
        const auto found = json.find(key);
        return found != json.end() && found->is_string() ? std::optional(QString::fromStdString(found->get<std::string>()))
                                                         : std::nullopt;
    };
    if (!json.is_object() || !textAt("from") || !textAt("to")) {
        return std::nullopt;
    }
    const Json credential = json.value("credential_id", Json());
    const Json media = json.value("media", Json(false));
    // textAt() would treat a credential_id of 5 as missing and place the call without it; this
    // check refuses the body instead. media has to be a real boolean, so 1 or "true" is refused as
    // well.
    if (!(credential.is_null() || credential.is_string()) || !media.is_boolean()) {
        return std::nullopt;
    }
    SignallingServer::InboundCall call;
    call.from = *textAt("from");
    call.to = *textAt("to");
    call.credentialId = textAt("credential_id").value_or(QString());
    call.media = media.get<bool>();
    // The session description comes from a default call script, as it does for POST
    // /inbound/<caller>.
    call.sdp = CallScript().sdp;
    return call;
}

// A JSON array of HTTP statuses (scripted answers); nothing when the body is anything else.
std::optional<std::vector<int>> statusesOf(const QByteArray& body) {
    const Json json = Json::parse(body.begin(), body.end(), nullptr, false);
    // The integer check comes before get(), which throws on a string. [503, 200] passes; [503, 99]
    // and ["503"] are refused as a whole. An empty array passes too, since all_of holds for no
    // elements, and gives an empty list.
    const bool valid = json.is_array() && std::all_of(json.begin(), json.end(), [](const Json& status) {
        return status.is_number_integer() && status.get<int>() >= 100 && status.get<int>() <= 599;
    });
    if (!valid) {
        return std::nullopt;
    }
    std::vector<int> statuses;
    for (const Json& status : json) {
        statuses.push_back(status.get<int>());
    }
    return statuses;
}

}  // namespace

// standIn may be null, for a signalling server that runs without the provider. The handlers
// capture this, so the control server has to stay at its address once it is built.
ControlServer::ControlServer(SignallingServer& signalling, TelephonyStandIn* standIn)
    : m_signalling(signalling), m_standIn(standIn) {
    using Method = QHttpServerRequest::Method;
    // A snapshot for tests to poll: counts, all calls the server holds with their media where
    // there is any, and the events.
    m_http.route(QStringLiteral("/state"), Method::Get, [this] {
        Json calls = Json::array();
        for (const auto& [id, call] : m_signalling.calls()) {
            calls.push_back(callJson(call, m_signalling.callMedia(id)));
        }
        Json events = Json::array();
        for (const SignallingServer::Event& event : m_signalling.events()) {
            events.push_back(eventJson(event));
        }
        Json state{{"connections", m_signalling.connectionCount()},
                   {"logins", m_signalling.loginCount()},
                   {"calls", std::move(calls)},
                   {"events", std::move(events)}};
        if (m_standIn) {
            state["provider"] = m_standIn->provider().stateJson();
        }
        return json(state);
    });
    // An unknown mode answers 400 and leaves the current one in force.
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
    // Takes the whole call as JSON, with both numbers, an optional credential and the media
    // switch; the routes with the caller in the path are shorthands that read no body.
    m_http.route(QStringLiteral("/inbound"), Method::Post, [this](const QHttpServerRequest& request) {
        const std::optional<SignallingServer::InboundCall> inbound = inboundCallOf(request.body());
        if (!inbound) {
            return QHttpServerResponse(QHttpServerResponder::StatusCode::BadRequest);
        }
        // The call has to be in calls() by the time placeInbound() returns, because at() throws
        // for an id that is not there.
        const QString callId = m_signalling.placeInbound(*inbound);
        return json(Json{{"callID", callId.toStdString()},
                         {"call_control_id", m_signalling.calls().at(callId).callControlId.toStdString()}});
    });
    m_http.route(QStringLiteral("/inbound/<arg>"), Method::Post, [this](const QString& caller) {
        const CallScript script;
        // The outer braces make an object of the pair; with a single pair of braces the result
        // would be an array of two strings.
        return json(Json{{"callID", m_signalling.placeInboundCall(caller, script.sdp).toStdString()}});
    });
    m_http.route(QStringLiteral("/hangup/<arg>"), Method::Post, [this](const QString& callId) {
        // A caller who gives up before the answer cancels the call.
        const auto call = m_signalling.calls().find(callId);
        // Outbound calls, answered calls and unknown ids take the plain hang-up below. The
        // cancelled call gets 487, SIP's status for a request ended before its final answer.
        if (call != m_signalling.calls().end() && call->second.inbound && !call->second.answered) {
            m_signalling.hangUp(callId, 487, 487, QStringLiteral("Request Terminated"));
        } else {
            m_signalling.hangUp(callId);
        }
        return done();
    });
    m_http.route(QStringLiteral("/inbound_media/<arg>"), Method::Post, [this](const QString& caller) {
        return json(Json{{"callID", m_signalling.placeInboundCallWithMedia(caller).toStdString()}});
    });
    // This and /media/off are POST routes, so they do not collide with GET /media/<arg>, where the
    // last part is a call id.
    m_http.route(QStringLiteral("/media/on"), Method::Post, [this] {
        m_signalling.setMediaEnabled(true);
        return done();
    });
    m_http.route(QStringLiteral("/media/off"), Method::Post, [this] {
        m_signalling.setMediaEnabled(false);
        return done();
    });
    // Answers 404 when callMedia() has nothing for the id, which covers a call that runs without
    // media as well as an unknown id.
    m_http.route(QStringLiteral("/media/<arg>"), Method::Get, [this](const QString& callId) {
        const SimMediaPeer* media = m_signalling.callMedia(callId);
        return media ? json(mediaJson(*media)) : QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
    });
    // The 204 comes whatever the id, so it does not prove that a call was silenced; the "silent"
    // member of GET /media/<id> does. The same goes for /unsilence.
    m_http.route(QStringLiteral("/silence/<arg>"), Method::Post, [this](const QString& callId) {
        m_signalling.silence(callId, true);
        return done();
    });
    m_http.route(QStringLiteral("/unsilence/<arg>"), Method::Post, [this](const QString& callId) {
        m_signalling.silence(callId, false);
        return done();
    });
    // Also answers 204 without saying whether there was media to close; "closed" in GET
    // /media/<id> shows it.
    m_http.route(QStringLiteral("/close_media/<arg>"), Method::Post, [this](const QString& callId) {
        m_signalling.closeMedia(callId);
        return done();
    });
    // Lists refused reports along with accepted ones, each with the status it was answered with
    // and the problem found.
    m_http.route(QStringLiteral("/call_reports"), Method::Get, [this] {
        Json reports = Json::array();
        for (const CallReportRecord& report : m_signalling.callReports()) {
            reports.push_back(reportJson(report));
        }
        return json(reports);
    });
    // The list is taken whole or not at all: one bad entry answers 400 and leaves the script as it
    // was.
    m_http.route(QStringLiteral("/call_report_statuses"), Method::Post, [this](const QHttpServerRequest& request) {
        const std::optional<std::vector<int>> statuses = statusesOf(request.body());
        if (!statuses) {
            return QHttpServerResponse(QHttpServerResponder::StatusCode::BadRequest);
        }
        m_signalling.scriptCallReportStatuses(*statuses);
        return done();
    });
    if (m_standIn) {
        addStandInRoutes(*m_standIn);
    }
}

void ControlServer::addStandInRoutes(TelephonyStandIn& standIn) {
    using Method = QHttpServerRequest::Method;
    m_http.route(QStringLiteral("/provider_requests"), Method::Get, [this] {
        Json requests = Json::array();
        for (const ProviderRequestRecord& record : m_signalling.providerRequests()) {
            requests.push_back(requestJson(record));
        }
        return json(requests);
    });
    m_http.route(QStringLiteral("/recordings"), Method::Post, [&standIn](const QHttpServerRequest& request) {
        const std::optional<RecordingLibrary::Recording> recording = recordingOf(request.body());
        // Two refusals share the 400: a body that does not fit, and a recording that the library
        // does not accept.
        if (!recording || !standIn.recordings().add(*recording)) {
            return QHttpServerResponse(QHttpServerResponder::StatusCode::BadRequest);
        }
        return created(Json{{"id", recording->id.toStdString()}});
    });
    m_http.route(QStringLiteral("/demo_calls"), Method::Post, [&standIn](const QHttpServerRequest& request) {
        const Json body = Json::parse(request.body().begin(), request.body().end(), nullptr, false);
        const Json id = body.is_object() ? body.value("call_control_id", Json()) : Json();
        if (!id.is_string() || !standIn.demoCalls().open(QString::fromStdString(id.get<std::string>()), body)) {
            return QHttpServerResponse(QHttpServerResponder::StatusCode::BadRequest);
        }
        return created(Json{{"call_control_id", id}});
    });
    // A call that has ended is still listed while calls() holds it, with its end in ended_at; an
    // open one has null there.
    m_http.route(QStringLiteral("/demo_calls"), Method::Get, [&standIn] {
        Json calls = Json::array();
        for (const auto& [id, call] : standIn.demoCalls().calls()) {
            calls.push_back(Json{{"call_control_id", id.toStdString()},
                                 {"details", call.details},
                                 {"opened_at", timeJson(call.openedAt)},
                                 {"ended_at", call.endedAt ? timeJson(*call.endedAt) : Json(nullptr)}});
        }
        return json(calls);
    });
    // These two helpers put their own routes on the same HTTP server, so paths have to stay
    // distinct across all three places.
    MessageControlRoutes::add(m_http, standIn);
    ProviderControlRoutes::add(m_http, standIn.provider());
    m_http.route(QStringLiteral("/messages"), Method::Get, [&standIn] { return json(standIn.messages().json()); });
    m_http.route(QStringLiteral("/message_statuses"), Method::Post, [&standIn](const QHttpServerRequest& request) {
        // Takes the same body as /call_report_statuses, but the statuses go to the message outbox.
        const std::optional<std::vector<int>> statuses = statusesOf(request.body());
        if (!statuses) {
            return QHttpServerResponse(QHttpServerResponder::StatusCode::BadRequest);
        }
        standIn.messages().scriptStatuses(*statuses);
        return done();
    });
}

// Binds to the loopback address, so other machines cannot connect. Port 0 lets the system pick a
// free port, and the result is the port really bound; 0 as a result means that listening failed.
quint16 ControlServer::listen(quint16 port) {
    const int bound = m_http.listen(QHostAddress::LocalHost, port);
    return bound > 0 ? static_cast<quint16>(bound) : 0;
}

}  // namespace zelmo::telsim
