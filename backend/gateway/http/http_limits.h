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
};

}  // namespace zelmo::gateway
