#include "gateway_app.h"

#include "attendance/attendance_auto_close.h"
#include "auth/auth_service.h"
#include "auth/key_store.h"
#include "auth/password_sign_in.h"
#include "auth/sign_in_lane.h"
#include "bookings/confirmation_store.h"
#include "bookings/send_booking_confirmation_function.h"
#include "calls/call_log_store.h"
#include "calls/hangup_call_function.h"
#include "calls/register_inbound_invite_function.h"
#include "calls/register_outbound_intent_function.h"
#include "calls/send_to_voicemail_function.h"
#include "calls/softphone_token_service.h"
#include "calls/telephony_provider.h"
#include "calls/voice_webhook_function.h"
#include "db/db_error.h"
#include "db/pg_connection.h"
#include "functions/function_router.h"
#include "functions/functions_service.h"
#include "functions/password_reset_confirm_function.h"
#include "functions/password_reset_request_function.h"
#include "functions/secrets_status_function.h"
#include "functions/webhook_function.h"
#include "http/connection_pool.h"
#include "http/keyed_quota.h"
#include "http/gateway_server.h"
#include "http/heap_trimmer.h"
#include "http/http_workers.h"
#include "http/request_authenticator.h"
#include "http/service_relay.h"
#include "http/service_thread.h"
#include "http/shared_port_listeners.h"
#include "http/socket_handover.h"
#include "mail/smtp_mailer.h"
#include "messaging/scheduled_sms_dispatcher.h"
#include "messaging/send_sms_function.h"
#include "messaging/sms_sender.h"
#include "messaging/sms_store.h"
#include "messaging/sms_webhook_function.h"
#include "outbound/provider_http_client.h"
#include "membership/create_member_function.h"
#include "membership/review_member_payment_function.h"
#include "membership/submit_member_payment_function.h"
#include "payroll/passcode_mail.h"
#include "payroll/passcode_store.h"
#include "payroll/payroll_passcode_create_function.h"
#include "payroll/payroll_passcode_recover_function.h"
#include "payroll/payroll_passcode_reset_function.h"
#include "payroll/payroll_passcode_verify_function.h"
#include "realtime/realtime_service.h"
#include "records/analysis_queue.h"
#include "records/analysis_worker.h"
#include "records/audio_link.h"
#include "records/get_recording_url_function.h"
#include "records/get_voicemail_audio_function.h"
#include "records/process_conversation_ai_function.h"
#include "records/recording_store.h"
#include "records/retention_sweep.h"
#include "rest/rest_pool.h"
#include "rest/rest_router.h"
#include "rest/schema_catalog.h"
#include "scheduler/job_scheduler.h"
#include "secrets/secret_store.h"
#include "storage/object_files.h"
#include "storage/storage_service.h"
#include "telephony_admin/buy_number_function.h"
#include "telephony_admin/number_provider.h"
#include "telephony_admin/number_store.h"
#include "telephony_admin/release_number_function.h"
#include "telephony_admin/search_numbers_function.h"
#include "telephony_admin/sync_numbers_function.h"
#include "telephony_admin/telnyx_diagnostics_function.h"
#include "users/create_user_function.h"
#include "users/provision_sip_credential_function.h"
#include "users/sip_credentials.h"

#include <base/clock.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUrl>
#include <QWebSocket>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>

namespace zelmo::gateway {

int GatewayApp::run(const GatewayOptions& options) {
    try {
        const KeyStore keys(options.stateDir);
        if (options.command == QLatin1String("keys")) {
            std::printf("export ZELMO_BACKEND_ANON_KEY=%s\nexport ZELMO_BACKEND_SERVICE_KEY=%s\n",
                        keys.anonKey().constData(), keys.serviceKey().constData());
            return 0;
        }
        Clock& clock = Clock::system();
        // Counts connections until the last one (a realtime socket) has gone.
        KeyedQuota connections(options.http.maxConnectionsPerAddress);
        OpenConnections openConnections(options.http.maxConnections, clock);
        BodyBudget unfinishedBodies(options.http.maxUnfinishedBodyBytes);
        HeapTrimmer trimmer(clock, std::chrono::seconds(1));
        PgConnection db(options.db.toUtf8());
        db.open();
        RequestAuthenticator authenticator(keys, clock, options.jwtLeeway);
        SharedPortListeners listeners;
        // Bursts of clients (hundreds of calls at once) overflow the default backlog of 50, and a
        // dropped connection attempt is retried by the client only after a second.
        if (const QString error = listeners.open(options.port, std::max(options.httpThreads, 1), 1024); !error.isEmpty()) {
            std::fprintf(stderr, "zelmo-gateway: cannot listen: %s\n", qPrintable(error));
            return 1;
        }
        const quint16 port = listeners.port();
        const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(port);

        const QByteArray conninfo = options.db.toUtf8();
        // The services below are not thread-safe: the threads serving HTTP reach them through relays
        // that answer on the thread each service lives on, this one unless it has a thread of its own,
        // or through a pool of connections each with a service of its own.
        // Sign-ins hash passwords, so they wait behind nobody's writes and hold up none; nor do they hold
        // up token refreshes and user lookups, which have connections of their own (see SignInLane).
        // Those are not budgeted: a user busy elsewhere still keeps its session.
        const QString issuer = origin + QStringLiteral("/auth/v1");
        const QByteArray refreshKey = keys.derivedKey("refresh-token-successors");
        ConnectionPool auth(conninfo, options.authConnections, options.auth, nullptr, nullptr,
                            [&authenticator, &clock, &options, &issuer, &refreshKey](PgConnection& connection) {
                                return std::make_unique<AuthService>(connection, authenticator, clock, options.accessTokenLifetime,
                                                                     issuer, refreshKey);
                            });
        SignInThrottle signInThrottle(clock);
        ServiceThread signInThread(QStringLiteral("sign-in"), conninfo);
        PasswordSignIn& signIn = signInThread.make<PasswordSignIn>(signInThread.connection(), authenticator, clock,
                                                                   options.accessTokenLifetime, issuer, signInThrottle);
        ServiceRelay& signInRelay = signInThread.make<ServiceRelay>(signIn, options.relays);
        SignInLane authDoor(auth, signInRelay, signInThrottle, clock);
        SchemaCatalog catalog;
        catalog.load(db, QStringLiteral("public"));
        // What each caller (a signed-in user, else an address) may take of the database's connections,
        // all services together: the REST pools', this thread's and storage's. Each is the same
        // database's processors, so a caller over its due on one is not served at full speed by another.
        CallerTimeBudget userTime(clock, options.userTime);
        // Callers whose requests lately each held a connection long hold one of the pools' connections
        // together, whichever pool they ask of: however many of them there are, they keep one of the
        // database's processors busy, not one each; and so do requests of a kind that lately took long,
        // whoever sends them.
        HeavyWorkSlots heavySlots(1, clock);
        // REST answers on connections of its own, off this thread: a slow write holds one of them, not
        // the thread that runs every edge function.
        RestPool restWrites(conninfo, catalog, authenticator, options.answers, options.writeConnections, options.writes, userTime,
                            heavySlots);
        std::optional<RestPool> restReads;
        if (options.readConnections > 0) {
            restReads.emplace(conninfo, catalog, authenticator, options.answers, options.readConnections, options.reads, userTime, heavySlots);
        }
        RestRouter rest(restReads ? static_cast<AsyncHttpService&>(*restReads) : restWrites, restWrites);
        const SecretStore secrets(options.stateDir);
        // Edge functions that call the provider take this client (see ProviderHttpClient).
        ProviderHttpClient provider(clock, secrets, QUrl(options.providerUrl), options.providerCa,
                                    std::chrono::milliseconds(options.telephonyTimeoutMs));
        SmtpMailer::Options mailOptions;
        mailOptions.extraCaFile = options.extraCaFile;
        SmtpMailer mailer(db, secrets, clock, mailOptions);
        // Sweeps that later features add run here, one at a time, on the gateway's clock.
        JobScheduler scheduler(clock);
        CallerLanes::Limits functionLanes;
        functionLanes.bounds = options.relays;
        FunctionsService functions(authenticator, functionLanes);
        functions.add(std::make_unique<SecretsStatusFunction>(db, secrets));
        const QByteArray resetKey = keys.derivedKey("password-reset-codes");
        functions.add(std::make_unique<PasswordResetRequestFunction>(db, mailer, resetKey, clock));
        functions.add(std::make_unique<PasswordResetConfirmFunction>(db, resetKey, clock));
        PasscodeStore passcodes(db, keys.derivedKey("payroll-passcode-codes"));
        PasscodeMail passcodeMail(mailer, clock);
        functions.add(std::make_unique<PayrollPasscodeCreateFunction>(passcodes, passcodeMail));
        functions.add(std::make_unique<PayrollPasscodeVerifyFunction>(passcodes, clock, std::chrono::seconds(options.payrollUnlockSeconds)));
        functions.add(std::make_unique<PayrollPasscodeRecoverFunction>(passcodes, passcodeMail));
        functions.add(std::make_unique<PayrollPasscodeResetFunction>(passcodes));
        functions.add(std::make_unique<SubmitMemberPaymentFunction>(db));
        functions.add(std::make_unique<ReviewMemberPaymentFunction>(db, true));
        functions.add(std::make_unique<ReviewMemberPaymentFunction>(db, false));
        functions.add(std::make_unique<CreateMemberFunction>(db));
        ConfirmationStore confirmations(db, QDir(options.stateDir).filePath(QStringLiteral("storage")));
        // A confirmation cut short by the last stop never finishes: it ends 'failed', not 'sending'.
        if (const long long interrupted = confirmations.failInterrupted(); interrupted > 0) {
            std::fprintf(stderr, "zelmo-gateway: %lld interrupted booking confirmation(s) marked failed\n", interrupted);
        }
        functions.add(std::make_unique<SendBookingConfirmationFunction>(confirmations, mailer, provider));
        CallLogStore callLogs(db);
        TelephonyProvider telephony(provider);
        functions.add(std::make_unique<RegisterOutboundIntentFunction>(callLogs));
        functions.add(std::make_unique<RegisterInboundInviteFunction>(callLogs));
        functions.add(std::make_unique<SendToVoicemailFunction>(callLogs, telephony));
        functions.add(std::make_unique<HangupCallFunction>(callLogs, telephony));
        SmsStore smsStore(db);
        // A message the last stop cut off before the provider answered is shown as not delivered.
        if (const long long interrupted = smsStore.failInterrupted(); interrupted > 0) {
            std::fprintf(stderr, "zelmo-gateway: %lld interrupted text message(s) marked not delivered\n", interrupted);
        }
        SmsSender smsSender(smsStore, provider);
        functions.add(std::make_unique<SendSmsFunction>(smsStore, smsSender, clock));
        functions.add(std::make_unique<SmsWebhookFunction>(db, secrets, clock));
        ScheduledSmsDispatcher smsDispatcher(smsStore, smsSender, clock);
        smsDispatcher.schedule(scheduler, std::chrono::milliseconds(options.smsDispatchMs));
        const QString storageDir = QDir(options.stateDir).filePath(QStringLiteral("storage"));
        ObjectFiles objectFiles(storageDir);
        RecordingStore recordings(db, objectFiles);
        functions.add(std::make_unique<VoiceWebhookFunction>(db, secrets, clock, telephony, objectFiles));
        const AudioLink audioLinks(authenticator, origin);
        AnalysisQueue analysisQueue(db);
        functions.add(std::make_unique<GetRecordingUrlFunction>(recordings, telephony, audioLinks));
        functions.add(std::make_unique<GetVoicemailAudioFunction>(db, audioLinks));
        functions.add(std::make_unique<ProcessConversationAiFunction>(analysisQueue));
        const std::chrono::milliseconds analysisStep(options.analysisStepMs);
        AnalysisWorker analysisWorker(db, analysisStep / 2);
        analysisWorker.schedule(scheduler, analysisStep);
        RetentionSweep retention(recordings);
        retention.schedule(scheduler);
        NumberStore numberStore(db);
        NumberProvider numberProvider(provider, secrets);
        functions.add(std::make_unique<SearchNumbersFunction>(numberStore, numberProvider));
        functions.add(std::make_unique<BuyNumberFunction>(numberStore, numberProvider));
        functions.add(std::make_unique<ReleaseNumberFunction>(numberStore, numberProvider));
        functions.add(std::make_unique<SyncNumbersFunction>(numberStore, numberProvider));
        functions.add(std::make_unique<TelnyxDiagnosticsFunction>(numberStore, numberProvider, secrets,
                                                                  origin + QStringLiteral("/functions/v1")));
        AttendanceAutoClose attendanceAutoClose(db, clock);
        attendanceAutoClose.schedule(scheduler, std::chrono::milliseconds(options.attendanceCloseMs));
        SipCredentials sipCredentials(provider);
        functions.add(std::make_unique<CreateUserFunction>(db, sipCredentials));
        functions.add(std::make_unique<ProvisionSipCredentialFunction>(db, sipCredentials));
        // A function call also takes this thread's time when its provider answers (the reply read and
        // rewritten, a few milliseconds), and every caller's provider calls share the one API key's rate
        // at the provider: each counts as at least 20 ms of its caller's due, so a flood of calls to a
        // quick provider is slowed to 25 a second once a burst of 250 is spent, and a person never is.
        const std::chrono::milliseconds leastFunctionCharge(20);
        ServiceRelay functionsRelay(functions, options.relays, &userTime, leastFunctionCharge);
        // The softphone's token is answered on a thread of its own, with its own database and provider
        // connections: every agent's softphone needs it, and it waits behind no other function's work.
        ServiceThread tokenThread(QStringLiteral("softphone-token"), conninfo);
        SoftphoneTokenService& tokens = tokenThread.make<SoftphoneTokenService>(
            tokenThread.connection(), authenticator, clock, secrets, QUrl(options.providerUrl), options.providerCa,
            std::chrono::milliseconds(options.telephonyTimeoutMs), functionLanes);
        ServiceRelay& tokenRelay = tokenThread.make<ServiceRelay>(tokens.functions(), options.relays, &userTime, leastFunctionCharge);
        FunctionRouter functionsDoor(functionsRelay);
        functionsDoor.route(QStringLiteral("get-webrtc-token"), tokenRelay);
        // Listing a bucket and writing its files take their time on connections of their own.
        ConnectionPool storage(conninfo, options.storageConnections, options.storage, &userTime, &heavySlots,
                               [&authenticator, &storageDir](PgConnection& connection) {
                                   return std::make_unique<StorageService>(connection, authenticator, storageDir);
                               });
        // Every subscriber's feed is sent from the realtime thread, in order, whichever thread took its
        // upgrade; a flood of changes and channels keeps that thread busy, not this one.
        ServiceThread realtimeThread(QStringLiteral("realtime"), conninfo);
        RealtimeService& realtime = realtimeThread.make<RealtimeService>(conninfo, realtimeThread.connection(), catalog, authenticator,
                                                                         clock, options.channelsPerSocket, options.channelsPerUser,
                                                                         options.realtime);
        const GatewayServer::SocketAcceptor realtimeAcceptor =
            acceptOnThreadOf(realtimeThread.home(), [&realtime](std::unique_ptr<QWebSocket> socket) {
                realtime.accept(std::move(socket));
            });
        QStringList pathsWithoutKey;
        for (const QString& path : functions.pathsWithoutToken()) {
            pathsWithoutKey << QStringLiteral("/functions/v1") + path;
        }
        // Declared last: the serving threads stop before anything they reach goes away.
        const HttpWorkers http(authenticator, options.http, connections, openConnections, unfinishedBodies, clock, listeners.take(),
                               options.httpThreads > 0,
                               [&](GatewayServer& server) {
                                   server.setHeapTrimmer(&trimmer);
                                   server.addService(QStringLiteral("/auth/v1"), &authDoor);
                                   server.addService(QStringLiteral("/rest/v1"), &rest);
                                   server.addService(QStringLiteral("/functions/v1"), &functionsDoor);
                                   server.addService(QStringLiteral("/storage/v1"), &storage);
                                   server.allowWithoutApiKey(pathsWithoutKey);
                                   server.setWebSocketAcceptor(QStringLiteral("/realtime/v1/websocket"),
                                                              RealtimeService::kMaxClientMessageBytes, realtimeAcceptor);
                               });

        if (!options.portFile.isEmpty()) {
            QSaveFile file(options.portFile);
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray::number(port));
            file.commit();
        }
        std::printf("zelmo-gateway listening on %d\n", port);
        std::fflush(stdout);
        return QCoreApplication::exec();
    } catch (const DbError& error) {
        std::fprintf(stderr, "zelmo-gateway: database: %s\n", qPrintable(error.message()));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zelmo-gateway: %s\n", error.what());
    }
    return 1;
}

}  // namespace zelmo::gateway
