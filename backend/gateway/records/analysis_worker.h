#pragma once

#include "db/pg_connection.h"

#include <chrono>

namespace zelmo::gateway {

class JobScheduler;

// Moves queued analyses and voicemail processing along, one state per step: queued -> transcribing
// -> analyzing -> completed with the result prepared for that recording or message, or failed
// ("Automatic analysis is not available on this server.") without one. No transcription or language
// model runs here. All state lives in the rows, so jobs a restart interrupted simply resume.
class AnalysisWorker {
public:
    static constexpr std::chrono::milliseconds kDefaultStep{1500};

    // Only jobs whose state is at least `settle` old are advanced: with half a step, each state lasts
    // one step whatever the timer's phase, and a job is never advanced twice in one step.
    AnalysisWorker(PgConnection& connection, std::chrono::milliseconds settle)
        : m_connection(connection), m_settle(settle) {}

    // Runs step() on the scheduler every `step`.
    void schedule(JobScheduler& scheduler, std::chrono::milliseconds step);
    // Advances every settled job in progress by one state (each in its own transaction, so one bad
    // row never holds up the others); returns how many were advanced.
    int step();

private:
    PgConnection& m_connection;
    std::chrono::milliseconds m_settle;
};

}  // namespace zelmo::gateway
