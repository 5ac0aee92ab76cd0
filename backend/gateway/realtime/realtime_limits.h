#pragma once

#include <QtGlobal>

namespace zelmo::gateway {

// What realtime clients may hold on the gateway besides their channels (ChannelQuota).
struct RealtimeLimits {
    // The postgres_changes bindings of one channel. Each is a filter checked against every committed
    // change; the app joins with one to three.
    int bindingsPerChannel = 20;
    // The bindings of one user over all their channels and sockets: the app's handful of channels hold
    // a few each, so this is several times what it uses.
    int bindingsPerUser = 100;
    // What waits unsent on all the sockets of one user, and on every socket together. Each socket's own
    // backlog is bounded (16 MiB, RealtimeSession); these keep many sockets that do not read from adding
    // up to the machine's memory. A user gets two sockets' full backlog (the app holds one socket, a
    // second machine another); the process a few hundred megabytes, which ordinary clients that read
    // never come near (their backlog drains as it is written).
    qint64 backlogPerUser = 32LL * 1024 * 1024;
    qint64 backlogTotal = 256LL * 1024 * 1024;
};

}  // namespace zelmo::gateway
