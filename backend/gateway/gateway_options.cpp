/*
 * Turns the command line into a GatewayOptions and returns an empty string on success, or the
 * message to show on failure. Options fall into two groups: those read one by one into their
 * fields, and a table of limits that carry their own setter and smallest value. All of them are
 * registered before the parse, then read, and only then are the queue bounds derived from the
 * final limits and copied to the pools. Range checks that the table does not make come last.
 */
#include "gateway_options.h"

#include "outbound/provider_http_client.h"

#include <QCommandLineParser>
#include <QUrl>

#include <functional>
#include <limits>
#include <vector>

namespace zelmo::gateway {

// Many defaults are taken from the options passed in, so the caller hands over an object that
// holds the defaults it wants. Fields are written as parsing goes on: after an error the object
// may be half changed and is not to be used.
QString GatewayOptions::parse(const QStringList& arguments, GatewayOptions& options) {
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("serve or keys"));
    const QCommandLineOption state(QStringLiteral("state"), QStringLiteral("state folder"), QStringLiteral("dir"));
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("libpq conninfo"), QStringLiteral("conninfo"));
    // The port, token lifetime, JWT leeway and row limit have their defaults written here, so
    // whatever the options held for them before is replaced even when the flag is absent.
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("port (0 = any free)"), QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption portFile(QStringLiteral("port-file"), QStringLiteral("file receiving the port"), QStringLiteral("file"));
    const QCommandLineOption lifetime(QStringLiteral("access-token-lifetime"), QStringLiteral("seconds"), QStringLiteral("s"), QStringLiteral("3600"));
    const QCommandLineOption leeway(QStringLiteral("jwt-leeway"), QStringLiteral("seconds"), QStringLiteral("s"), QStringLiteral("30"));
    const QCommandLineOption maxBody(QStringLiteral("max-body"), QStringLiteral("bytes"), QStringLiteral("n"), QString::number(options.http.maxBodyBytes));
    const QCommandLineOption maxRows(QStringLiteral("max-rows"), QStringLiteral("rows"), QStringLiteral("n"), QStringLiteral("1000"));
    // Both names belong to one option; when it is given more than once, the last value counts.
    const QCommandLineOption providerUrl(QStringList{QStringLiteral("provider-url"), QStringLiteral("telephony-api")},
                                         QStringLiteral("provider API base URL"), QStringLiteral("url"));
    const QCommandLineOption providerCa(QStringLiteral("provider-ca"), QStringLiteral("extra CA file (PEM)"), QStringLiteral("file"));
    const QCommandLineOption extraCa(QStringLiteral("extra-ca-file"), QStringLiteral("extra CA file for mail (PEM)"), QStringLiteral("file"));
    const QCommandLineOption analysisStep(QStringLiteral("analysis-step-ms"), QStringLiteral("milliseconds"), QStringLiteral("ms"),
                                          QString::number(options.analysisStepMs));
    const QCommandLineOption smsDispatch(QStringLiteral("sms-dispatch-ms"), QStringLiteral("milliseconds"), QStringLiteral("ms"),
                                         QString::number(options.smsDispatchMs));
    const QCommandLineOption telephonyTimeout(QStringLiteral("telephony-timeout-ms"), QStringLiteral("milliseconds"), QStringLiteral("ms"),
                                              QString::number(options.telephonyTimeoutMs));
    const QCommandLineOption attendanceClose(QStringLiteral("attendance-close-ms"), QStringLiteral("milliseconds"), QStringLiteral("ms"),
                                             QString::number(options.attendanceCloseMs));
    const QCommandLineOption payrollUnlock(QStringLiteral("payroll-unlock-s"), QStringLiteral("seconds"), QStringLiteral("s"),
                                           QString::number(options.payrollUnlockSeconds));
    const QCommandLineOption readConnections(QStringLiteral("read-connections"), QStringLiteral("connections"), QStringLiteral("n"),
                                             QString::number(options.readConnections));
    const QCommandLineOption httpThreads(QStringLiteral("http-threads"), QStringLiteral("threads"), QStringLiteral("n"),
                                         QString::number(options.httpThreads));
    parser.addOptions({state, db, port, portFile, lifetime, leeway, maxBody, maxRows, providerUrl, providerCa, extraCa, analysisStep,
                       smsDispatch, telephonyTimeout, attendanceClose, payrollUnlock, readConnections, httpThreads});
    // Limits: each a whole number with its default from the options' own.
    struct Limit {
        // Serves both to register the flag and to look up its value after the parse.
        QCommandLineOption option;
        // Writes through a reference into the options being filled, so the table must not outlive
        // them.
        std::function<void(qint64)> set;
        // Smallest accepted value, itself included. The largest is the same for the whole table
        // and is checked in the loop that reads it.
        qint64 least;
    };
    // These two build setters bound to the field itself, not to a copy of its value. The narrowing
    // to int in the second loses nothing, because the reading loop refuses values above the int
    // range before it calls a setter.
    const auto ms = [](std::chrono::milliseconds& field) { return [&field](qint64 v) { field = std::chrono::milliseconds(v); }; };
    const auto whole = [](int& field) { return [&field](qint64 v) { field = int(v); }; };
    // The field's current value becomes the flag's default, so an absent flag goes through the
    // same check and setter as a given one. A built-in default below its own least value would
    // therefore make each start without that flag fail.
    const auto limit = [](const char* name, qint64 current, std::function<void(qint64)> set, qint64 least) {
        return Limit{QCommandLineOption(QString::fromLatin1(name), QStringLiteral("limit"), QStringLiteral("n"), QString::number(current)),
                     std::move(set), least};
    };
    HttpLimits& http = options.http;
    PoolLimits& reads = options.reads;
    // To add a limit, one entry here is enough: registration, check and assignment all walk this
    // table. An upper bound tighter than the int range needs its own test in the range check
    // further down.
    const std::vector<Limit> limits{
        limit("max-answer-bytes", options.answers.maxAnswerBytes, [&options](qint64 v) { options.answers.maxAnswerBytes = v; }, 1024),
        limit("max-json-body", http.maxJsonBodyBytes, [&http](qint64 v) { http.maxJsonBodyBytes = v; }, 1024),
        limit("max-request-line", http.maxRequestLineBytes, whole(http.maxRequestLineBytes), 256),
        limit("max-header-bytes", http.maxHeaderBytes, whole(http.maxHeaderBytes), 1024),
        limit("max-headers", http.maxHeaderCount, whole(http.maxHeaderCount), 8),
        limit("header-timeout-ms", http.headerTimeout.count(), ms(http.headerTimeout), 10),
        limit("idle-timeout-ms", http.idleTimeout.count(), ms(http.idleTimeout), 10),
        limit("connections-per-address", http.maxConnectionsPerAddress, whole(http.maxConnectionsPerAddress), 1),
        limit("max-connections", http.maxConnections, whole(http.maxConnections), 0),
        limit("body-grace-ms", http.bodyGrace.count(), ms(http.bodyGrace), 10),
        limit("min-body-rate", http.minBodyBytesPerSecond, [&http](qint64 v) { http.minBodyBytesPerSecond = v; }, 1),
        limit("max-unfinished-bodies", http.maxUnfinishedBodyBytes, [&http](qint64 v) { http.maxUnfinishedBodyBytes = v; }, 1024),
        limit("read-share", reads.share, whole(reads.share), 1),
        limit("user-ms-per-second", options.userTime.perSecond.count(), ms(options.userTime.perSecond), 1),
        limit("user-burst-ms", options.userTime.burst.count(), ms(options.userTime.burst), 0),
        limit("read-timeout-ms", reads.statementTimeout.count(), ms(reads.statementTimeout), 10),
        limit("max-waiting-per-user", options.relays.maxWaitingPerCaller, whole(options.relays.maxWaitingPerCaller), 0),
        limit("write-connections", options.writeConnections, whole(options.writeConnections), 1),
        limit("storage-connections", options.storageConnections, whole(options.storageConnections), 1),
        limit("auth-connections", options.authConnections, whole(options.authConnections), 1),
        limit("write-timeout-ms", options.writes.statementTimeout.count(), ms(options.writes.statementTimeout), 10),
        limit("storage-timeout-ms", options.storage.statementTimeout.count(), ms(options.storage.statementTimeout), 10),
        limit("max-waiting", options.relays.maxWaiting, whole(options.relays.maxWaiting), 0),
        limit("queue-wait-ms", options.relays.deadline.count(), ms(options.relays.deadline), 10),
        limit("channels-per-socket", options.channelsPerSocket, whole(options.channelsPerSocket), 1),
        limit("channels-per-user", options.channelsPerUser, whole(options.channelsPerUser), 1),
        limit("bindings-per-channel", options.realtime.bindingsPerChannel, whole(options.realtime.bindingsPerChannel), 1),
        limit("bindings-per-user", options.realtime.bindingsPerUser, whole(options.realtime.bindingsPerUser), 1),
        limit("realtime-backlog-per-user", options.realtime.backlogPerUser, [&options](qint64 v) { options.realtime.backlogPerUser = v; },
              64 * 1024),
        limit("realtime-backlog-total", options.realtime.backlogTotal, [&options](qint64 v) { options.realtime.backlogTotal = v; },
              64 * 1024),
    };
    // Must run before the parse, which fails on flags it does not know.
    for (const Limit& entry : limits) {
        parser.addOption(entry.option);
    }
    // Unlike process(), parse() neither prints nor exits on a bad command line, so the error can
    // go back to the caller. It skips the first argument as the program name.
    if (!parser.parse(arguments)) {
        return parser.errorText();
    }
    const QStringList positional = parser.positionalArguments();
    // Without a positional argument this is empty and the command check below refuses it. Further
    // positional arguments are ignored.
    options.command = positional.value(0);
    options.stateDir = parser.value(state);
    options.db = parser.value(db);
    options.portFile = parser.value(portFile);
    options.providerUrl = parser.value(providerUrl);
    options.providerCa = parser.value(providerCa);
    options.extraCaFile = parser.value(extraCa);
    // One slot for each conversion below, indexes 0 to 11. A new numeric option needs a larger
    // array and its own index; a slot left unset stays false and makes every parse fail.
    bool ok[12] = {};
    // The conversion itself bounds the port: 65535 passes, while 65536 or -1 clears the flag.
    options.port = parser.value(port).toUShort(&ok[0]);
    options.accessTokenLifetime = parser.value(lifetime).toInt(&ok[1]);
    options.jwtLeeway = parser.value(leeway).toInt(&ok[2]);
    // Read as 64 bits and given only a lower bound below, so unlike the byte limits in the table
    // it may exceed the int range.
    options.http.maxBodyBytes = parser.value(maxBody).toLongLong(&ok[3]);
    options.answers.maxRows = parser.value(maxRows).toInt(&ok[4]);
    options.analysisStepMs = parser.value(analysisStep).toInt(&ok[5]);
    options.smsDispatchMs = parser.value(smsDispatch).toInt(&ok[6]);
    options.telephonyTimeoutMs = parser.value(telephonyTimeout).toInt(&ok[7]);
    options.attendanceCloseMs = parser.value(attendanceClose).toInt(&ok[8]);
    options.payrollUnlockSeconds = parser.value(payrollUnlock).toInt(&ok[9]);
    options.readConnections = parser.value(readConnections).toInt(&ok[10]);
    options.httpThreads = parser.value(httpThreads).toInt(&ok[11]);
    // A failed conversion yields 0, which is a valid value for options such as the port or the
    // read connections, so only these flags tell "abc" from a real 0.
    for (bool valid : ok) {
        if (!valid) {
            return QStringLiteral("numeric option expected");
        }
    }
    for (const Limit& entry : limits) {
        bool valid = false;
        const qint64 value = parser.value(entry.option).toLongLong(&valid);
        // With --max-headers, whose least is 8, the value 8 is stored and 7 gives "--max-headers
        // must be a whole number from 8". The int maximum holds for the 64-bit fields as well:
        // --max-answer-bytes 3000000000 is refused, being above 2147483647.
        if (!valid || value < entry.least || value > std::numeric_limits<int>::max()) {
            return QStringLiteral("--%1 must be a whole number from %2").arg(entry.option.names().first()).arg(entry.least);
        }
        entry.set(value);
    }
    // Callers without a user may fill half of any queue, whatever its length.
    options.relays.maxWaitingAnonymous = options.relays.maxWaiting / 2;
    // The REST pools' queues keep the same bounds as the relays'.
    options.reads.bounds = options.relays;
    // Each pool gets its own copy, so these assignments have to follow both the table loop and the
    // anonymous share. With --max-waiting 5 every copy holds 5 and, by integer division, 2 for
    // callers without a user; with 1 the latter get 0.
    options.writes.bounds = options.relays;
    options.storage.bounds = options.relays;
    options.auth.bounds = options.relays;
    if (options.command != QLatin1String("serve") && options.command != QLatin1String("keys")) {
        return QStringLiteral("command must be serve or keys");
    }
    // The keys command works from the state folder alone and needs no database.
    if (options.stateDir.isEmpty() || (options.command == QLatin1String("serve") && options.db.isEmpty())) {
        return QStringLiteral("--state (and --db for serve) are required");
    }
    // Holds the lower bounds of the options read one by one and the cap of 32 on connections and
    // threads. The write, storage and auth connections were already held to at least 1 by the
    // table. Zero is allowed for read connections, where the gateway sends reads to the write
    // pool, and for HTTP threads, where it still opens one listener.
    if (options.accessTokenLifetime < 1 || options.jwtLeeway < 0 || options.http.maxBodyBytes < 1024 || options.answers.maxRows < 1 ||
        options.analysisStepMs < 1 || options.smsDispatchMs < 100 || options.telephonyTimeoutMs < 100 ||
        options.attendanceCloseMs < 100 || options.payrollUnlockSeconds < 1 || options.readConnections < 0 ||
        options.readConnections > 32 || options.writeConnections > 32 || options.storageConnections > 32 ||
        options.authConnections > 32 || options.httpThreads < 0 || options.httpThreads > 32) {
        return QStringLiteral("option out of range");
    }
    // An empty URL is accepted as "not given". Strict mode keeps QUrl from mending a malformed
    // address before it is checked.
    if (!options.providerUrl.isEmpty()) {
        if (!ProviderHttpClient::allowedUrl(QUrl(options.providerUrl, QUrl::StrictMode))) {
            return QStringLiteral("--provider-url must be an https URL (http only to a loopback host)");
        }
    }
    return {};
}

}  // namespace zelmo::gateway
