#pragma once

#include "base/clock.h"

#include <QDateTime>
#include <QString>

#include <map>

namespace zelmo::ringlane {

// One program-wide stopwatch with named marks for the connection phase of the current call; when
// the call connects the marks go to the client's log as a boxed table. A new start discards the run
// before it.
class CallTimingBenchmark {
public:
    static void start(bool isOutbound = false);
    // Ignored outside a run.
    static void mark(const QString& name);
    // The first trickled local candidate of the run only.
    static void markFirstCandidate();
    // Writes the table once; nothing when no run is going.
    static void end();

    static bool isRunning();
    static std::map<QString, qint64> marks();
    // Tests drive the stopwatch with their own clock; the real clock otherwise.
    static void setClock(Clock& clock);
    // The table as `end` writes it.
    static QString table(bool isOutbound, const std::map<QString, qint64>& marks, qint64 totalMs);
};

}  // namespace zelmo::ringlane
