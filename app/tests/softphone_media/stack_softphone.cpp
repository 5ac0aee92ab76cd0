/*
 * Assembles the softphone outside the application. Two linked messengers connect the WebRTC client
 * with its plug-in, provider overrides point the session and controllers at the local stack, and
 * two GStreamer pipelines feed the microphone and measure the speaker. A test gets a Stack from
 * the environment, constructs the softphone, calls signInAndRegister and finishes with shutDown or
 * the destructor. Waiting turns the event loop, so the controller and plug-in keep working
 * meanwhile.
 */
#include "stack_softphone.h"

#include "features/auth/application/session_controller.h"
#include "shared/providers/assets_folder_provider.h"
#include "shared/providers/supabase_client_provider.h"
#include "shared/providers/telephony_server_provider.h"
#include "shared/providers/webrtc_client_provider.h"
#include "supabase/memory_session_store.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace zelmo::testing {

std::optional<StackSoftphone::Stack> StackSoftphone::Stack::fromEnvironment(QString* problem) {
    Stack stack;
    for (const auto& [name, value] : {std::pair{"ZELMO_BACKEND_URL", &stack.backendUrl},
                                      std::pair{"ZELMO_BACKEND_ANON_KEY", &stack.anonKey},
                                      std::pair{"ZELMO_TELEPHONY_SIGNALLING_HOST", &stack.signallingHost},
                                      std::pair{"ZELMO_TELEPHONY_CONTROL_URL", &stack.controlUrl}}) {
        *value = qEnvironmentVariable(name);
        // A variable that is set but empty is treated like a missing one. The first such name is
        // reported and the rest are not looked at.
        if (value->isEmpty()) {
            *problem = QString::fromLatin1(name) + QStringLiteral(" is not set: source the env file of `backend/run start`");
            return std::nullopt;
        }
    }
    return stack;
}

StackSoftphone::StackSoftphone(const Stack& stack, AudioPlayerFactory tones) : m_stack(stack) {
    // Linked before the plug-in and the client are built on their two ends.
    engine::BinaryMessenger::link(app, platform);
    m_webRtcPlugin.emplace(platform);
    m_webRtc.emplace(app);
    m_microphoneTone.emplace("audiotestsrc is-live=true wave=sine freq=660 volume=0.4 ! audio/x-raw,rate=48000,channels=1 ! "
                             "pulsesink device=vmic");
    // Every 10 ms, so that the moment a sound starts is known closely.
    m_speaker.emplace("pulsesrc device=vspeaker.monitor ! level interval=10000000 post-messages=true ! fakesink");

    supabase::ClientOptions options;
    // Each softphone gets a store of its own, so a later one cannot find an earlier sign-in
    // through it.
    options.sessionStore = std::make_shared<supabase::MemorySessionStore>();
    backend = std::make_unique<supabase::SupabaseClient>(QUrl(stack.backendUrl), stack.anonKey, options);

    ringlane::TxServerConfiguration server;
    // "gateway:7000" gives the host "gateway" and port 7000; without a colon the port becomes 0.
    server.host = stack.signallingHost.section(u':', 0, 0);
    server.port = stack.signallingHost.section(u':', 1, 1).toInt();
    server.secure = false;
    // The container is handed plain pointers to the backend and the WebRTC client, so both must
    // outlive it.
    std::vector<state::Override> overrides{
        state::overrideWithValue(supabaseClientProvider, backend.get()),
        state::overrideWithValue(webRtcClientProvider, &*m_webRtc),
        state::overrideWithValue(telephonyServerProvider, server),
        state::overrideWithValue(assetsFolderProvider, QStringLiteral(ZELMO_TONE_ASSETS))};
    if (tones) {
        overrides.push_back(state::overrideWithValue(audioPlayerFactoryProvider, std::move(tones)));
    }
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    // The result is dropped: the read is there for its effect, before anybody signs in.
    container->read(sessionControllerProvider);
}

StackSoftphone::~StackSoftphone() {
    // Needed for the order: members are destroyed last to first, which by itself would end the
    // WebRTC client before the container that points to it.
    shutDown();
}

void StackSoftphone::shutDown() {
    // An empty container means this has already run, so the destructor may follow an explicit
    // call.
    if (!container) {
        return;
    }
    // A call still up closes its media as the controller goes; that finishes on the plug-in's side
    // of the messenger, which must still be there.
    container.reset();
    // The condition is never true, which makes this a fixed pause of 200 ms during which events
    // are still delivered.
    pumpUntil([] { return false; }, 200);
    m_webRtc.reset();
    m_webRtcPlugin.reset();
    pumpUntil([] { return false; }, 50);
}

QString StackSoftphone::signInAndRegister(const QString& email, const QString& password) {
    try {
        // Just the sign-in has its exceptions turned into text; one thrown by connect() below
        // reaches the caller.
        await(container->notifier(sessionControllerProvider).signIn(email, password));
    } catch (const std::exception& error) {
        return QStringLiteral("sign-in failed: ") + QString::fromUtf8(error.what());
    }
    // A finished signIn() is not taken as proof of an active session; that is awaited separately,
    // for up to 10 s.
    if (!pumpUntil([&] { return container->read(sessionControllerProvider).isActive(); }, 10000)) {
        return QStringLiteral("the session did not become active");
    }
    await(controller().connect());
    if (!pumpUntil([&] { return state().status() == SoftphoneStatus::registered; }, 15000)) {
        return QStringLiteral("not Ready but %1: %2").arg(state().status().label(), state().errorMessage().value_or(QString()));
    }
    return {};
}

Json StackSoftphone::callLog(const QString& callLogId) {
    const Json row = await(backend->from(QStringLiteral("call_logs"))
                               .select(QStringLiteral("id,status,direction,answered_at,ended_at,user_id"))
                               .eq(QStringLiteral("id"), callLogId)
                               .maybeSingle());
    // With no row the result is an empty object, so callers can use value() with a default.
    return row.is_object() ? row : Json::object();
}

QString StackSoftphone::presence() {
    const QString userId = backend->auth().currentUserId().value_or(QString());
    const Json row = await(backend->from(QStringLiteral("profiles")).select(QStringLiteral("presence")).eq(QStringLiteral("id"), userId).single());
    return QString::fromStdString(row.value("presence", std::string()));
}

Json StackSoftphone::control(const QByteArray& method, const QString& path, const Json& body) {
    // A null body is sent as no bytes at all; dumping it would send the text "null".
    return request(method, QUrl(m_stack.controlUrl + path), body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()));
}

Json StackSoftphone::standInCallOf(const QString& clientCallId) {
    for (const Json& call : control("GET", QStringLiteral("/state")).value("calls", Json::array())) {
        // Compared as JSON values: a record whose id is missing or null simply does not match,
        // where reading it as a string would throw on null.
        if (call.value("client_call_id", Json()) == Json(clientCallId.toStdString())) {
            return call;
        }
    }
    return Json::object();
}

Json StackSoftphone::request(const QByteArray& method, const QUrl& url, const QByteArray& body) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply* reply = m_http.sendCustomRequest(request, method, body);
    pumpUntil([&] { return reply->isFinished(); }, 10000);
    const QByteArray text = reply->readAll();
    reply->deleteLater();
    // Parsed without exceptions, so empty or malformed text gives {}. The HTTP status is not
    // looked at: an error reply with a JSON body comes back like any other.
    const Json json = Json::parse(text.toStdString(), nullptr, false);
    return json.is_discarded() ? Json::object() : json;
}

}  // namespace zelmo::testing
