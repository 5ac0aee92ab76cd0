#pragma once

#include <QtGlobal>

#include <chrono>

namespace zelmo::gateway {

// What one connection may send and how long it may take, checked before a request is parsed.
struct HttpLimits {
    // A request body; a larger one is refused (413) from its Content-Length, before it is read. Only
    // storage takes files; every other service reads JSON, which the main thread parses whole, so its
    // bodies are held to far less (the app's largest, a thousand imported leads, is a few hundred KiB).
    qint64 maxBodyBytes = 12 * 1024 * 1024;
    qint64 maxJsonBodyBytes = 2 * 1024 * 1024;
    // Sign-ins, refreshes, sign-ups and password changes carry an e-mail, a password or a token: a few
    // hundred bytes. Anyone holding the public key may send them, so megabyte bodies are not read.
    qint64 maxAuthBodyBytes = 64 * 1024;
    // A caller without a user (the public key alone, or no key: the provider's webhooks) may write
    // nothing but sign-ins, password resets and webhooks, a few kilobytes each; a larger body is refused
    // from its declared length unless the request's token, checked with the headers, is a user's or
    // the service's.
    qint64 maxBodyWithoutUserBytes = 64 * 1024;
    // The request line (method, path and query string): a longer one is refused (414). The app's
    // longest reads (filters with a few hundred ids) stay well below 32 KiB.
    int maxRequestLineBytes = 32 * 1024;
    // All header lines of one request together, and their number (431). A request carries a key and a
    // token of about a kilobyte each.
    int maxHeaderBytes = 32 * 1024;
    int maxHeaderCount = 100;
    // From the first byte of a request until its headers are complete (408 and closed after).
    std::chrono::milliseconds headerTimeout{10000};
    // A connection that neither sends nor receives anything for this long is closed.
    std::chrono::milliseconds idleTimeout{60000};
    // Open connections from one address; more are refused (503) at once, so one client cannot use up
    // the process's descriptors (20,000 here).
    int maxConnectionsPerAddress = 1024;
    // A request body arrives within this grace plus its length at the slowest rate below, or the
    // connection is answered 408 and closed: a full 12 MiB upload may take about six and a half minutes
    // (a poor line), while a client that keeps a body unfinished with a byte now and then holds its
    // buffer for seconds, not for ever.
    std::chrono::milliseconds bodyGrace{10000};
    qint64 minBodyBytesPerSecond = 32 * 1024;
    // The bytes of bodies still arriving, all connections together: a body that would take more is
    // answered 503 and its connection closed. 64 MiB holds five full uploads at once; a body that
    // comes whole with its head (the app's JSON requests) is never counted.
    qint64 maxUnfinishedBodyBytes = 64 * 1024 * 1024;
    // Open connections of the process. 0 keeps them OpenConnections::kSpareDescriptors below the
    // descriptor limit, so accepting never runs out of descriptors; at the cap, the connection idle the
    // longest is closed for the new one.
    int maxConnections = 0;
};

}  // namespace zelmo::gateway
