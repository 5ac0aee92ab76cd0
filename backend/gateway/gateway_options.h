#pragma once

#include "http/caller_time_budget.h"
#include "http/http_limits.h"
#include "http/queue_bounds.h"
#include "realtime/realtime_limits.h"
#include "http/pool_limits.h"
#include "rest/answer_bounds.h"

#include <QString>
#include <QStringList>
#include <QThread>

#include <algorithm>

namespace zelmo::gateway {

// Command line of zelmo-gateway:
//   zelmo-gateway keys  --state DIR          prints the project keys as shell exports
//   zelmo-gateway serve --state DIR --db CONNINFO [--port N] [--port-file F] [--access-token-lifetime S]
//                       [--jwt-leeway S] [--max-body BYTES] [--max-rows N] [--max-answer-bytes BYTES]
//                       [--provider-url URL] [--provider-ca FILE] [--extra-ca-file FILE] [--analysis-step-ms MS]
//                       [--sms-dispatch-ms MS] [--telephony-timeout-ms MS] [--attendance-close-ms MS]
//                       [--payroll-unlock-s S] [--read-connections N] [--write-connections N] [--http-threads N]
//                       [--max-json-body BYTES] [--max-request-line BYTES] [--max-header-bytes BYTES] [--max-headers N]
//                       [--header-timeout-ms MS] [--idle-timeout-ms MS] [--connections-per-address N]
//                       [--max-connections N] [--body-grace-ms MS] [--min-body-rate BYTES] [--max-unfinished-bodies BYTES]
//                       [--read-share N] [--read-timeout-ms MS] [--write-timeout-ms MS] [--storage-timeout-ms MS]
//                       [--max-waiting N]
//                       [--max-waiting-per-user N]
//                       [--user-ms-per-second MS] [--user-burst-ms MS]
//                       [--queue-wait-ms MS] [--channels-per-socket N] [--channels-per-user N]
//                       [--bindings-per-channel N] [--bindings-per-user N]
//                       [--realtime-backlog-per-user BYTES] [--realtime-backlog-total BYTES]
// --provider-url (also --telephony-api) is the telephony provider's API base (http only to a loopback
// host); --telephony-timeout-ms how long a provider request may take (10 s); --provider-ca
// a PEM file of extra certificate authorities trusted for it (a test CA), besides the system ones;
// --extra-ca-file the same for the mail server (the local capture server's throw-away certificate).
// --analysis-step-ms is how long the analysis worker waits between two states of a job.
// --sms-dispatch-ms is how often scheduled text messages that have fallen due are sent (at least 100).
// --attendance-close-ms is how often attendance sessions left open too long are closed (at least 100).
// --payroll-unlock-s is how long a verified payroll passcode keeps payroll open (15 minutes).
// --read-connections is how many database connections (each on a thread of its own) answer REST reads
// of tables and views (12; 0 leaves them to the write connections). Each read waits on several round
// trips to the database, so more connections than cores keep it busy. --write-connections is how many
// answer REST writes and rpc (12, at least 1): each user's writes take one at a time, so a few users
// whose writes are slow (a lock, a costly filter) hold a few, callers without a user at most half,
// and the rest stay for everyone else; the main thread, which runs the edge functions and jobs, never
// waits on a write. --storage-connections and --auth-connections are how many answer storage and
// /auth/v1 but sign-ins (4 each, at least 1), each user's requests one at a time.
// --http-threads is how many threads accept connections and serve HTTP, each on its own listener of
// the one port (one per processor, at least 4 and at most 16; 0 serves on the main thread). Services
// that are not thread-safe answer on a thread of their own; the serving threads parse, check keys,
// authenticate REST reads and write the replies, each watching all its connections at every wake-up,
// so fewer connections per thread answer sooner under load.
// The limits on connections, requests, queues, read connections and realtime channels are described
// where they are kept: HttpLimits (--max-body, --max-json-body and the ten after it), PoolLimits
// (--read-share, --read-timeout-ms, --write-timeout-ms, --storage-timeout-ms), QueueBounds (--max-waiting,
// --max-waiting-per-user and --queue-wait-ms, for the connection pools and for every service answered
// on a thread of its own), ChannelQuota (--channels-per-socket, --channels-per-user) and RealtimeLimits
// (--bindings-per-channel and the three after it); and CallerTimeBudget::Limits (--user-ms-per-second,
// --user-burst-ms), for the connection pools and the main thread together.
struct GatewayOptions {
    QString command;
    QString stateDir;
    QString db;
    quint16 port = 0;
    QString portFile;
    int accessTokenLifetime = 3600;
    int jwtLeeway = 30;
    // Rows of a read and bytes of one REST answer (--max-rows, --max-answer-bytes).
    AnswerBounds answers;
    QString providerUrl;
    QString providerCa;
    QString extraCaFile;
    int analysisStepMs = 1500;
    int smsDispatchMs = 10000;
    int telephonyTimeoutMs = 10000;
    int attendanceCloseMs = 5 * 60 * 1000;
    int payrollUnlockSeconds = 900;
    int readConnections = 12;
    int writeConnections = 12;
    // Uploads write files and listings sort a bucket: a few connections let one user's wait for none
    // of another's.
    int storageConnections = 4;
    // Token refreshes, user lookups and sign-outs: each a statement or two, many at once when an office
    // starts its shift.
    int authConnections = 4;
    int httpThreads = std::clamp(QThread::idealThreadCount(), 4, 16);
    HttpLimits http;
    PoolLimits reads;
    // Writes: each user's one at a time, in the order sent; no longer than reads.
    PoolLimits writes{.share = 1, .bounds = {}, .statementTimeout = std::chrono::milliseconds(5000)};
    // Storage: each user's requests one after another, in the order sent.
    PoolLimits storage{.share = 1, .bounds = {}, .statementTimeout = std::chrono::milliseconds(5000)};
    // Auth: each user's (or address's) one at a time, as a session's refreshes must be.
    PoolLimits auth{.share = 1, .bounds = {}, .statementTimeout = std::chrono::milliseconds(5000)};
    QueueBounds relays;
    // Each user's time on the database and the services' threads; a user whose requests each take
    // long is seen as such for a minute (the pools keep connections for those who are not).
    CallerTimeBudget::Limits userTime{.lastUseKept = std::chrono::minutes(1)};
    int channelsPerSocket = 20;
    int channelsPerUser = 40;
    RealtimeLimits realtime;

    // Returns an error text, or an empty string when the arguments are usable.
    static QString parse(const QStringList& arguments, GatewayOptions& options);
};

}  // namespace zelmo::gateway
