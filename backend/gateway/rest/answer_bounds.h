#pragma once

#include <QtGlobal>

namespace zelmo::gateway {

// How much one REST answer may hold.
struct AnswerBounds {
    // Rows of the top-level resource (a longer read is cut, as the hosted service's max rows do).
    int maxRows = 1000;
    // Bytes of one answer's JSON: a larger one is refused (500, 54000) before it leaves the database,
    // so the gateway never holds it. A thousand rows of the widest table with its embeds are a few
    // megabytes; every answer of the application is far below this.
    qint64 maxAnswerBytes = 16 * 1024 * 1024;
};

}  // namespace zelmo::gateway
