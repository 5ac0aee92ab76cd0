#pragma once

#include "records/recording_store.h"

#include <chrono>
#include <stop_token>

namespace zelmo::gateway {

class JobScheduler;

// Once a minute, deletes the stored files of recordings past their retention period and clears
// their storage_path (the rows stay: playback then answers that the recording was deleted).
class RetentionSweep {
public:
    static constexpr std::chrono::minutes kInterval{1};

    explicit RetentionSweep(RecordingStore& store) : m_store(store) {}

    void schedule(JobScheduler& scheduler);
    // Sweeps batch after batch until none is left; returns how many recordings lost their file.
    int run(const std::stop_token& stop = {});

private:
    RecordingStore& m_store;
};

}  // namespace zelmo::gateway
