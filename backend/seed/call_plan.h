#pragma once

#include "audio_store.h"
#include "seed_people.h"
#include "seeded_call.h"

#include <QDateTime>

#include <optional>
#include <vector>

namespace zelmo::telsim {
class SeededRandom;
}

namespace zelmo::seed {

// A recording of a demo call. Most are held by the telephony provider under a "demo-rec-" id and
// fetched on first play; a few are stored in the bucket already; those past their retention date
// (114 days after the call) have expired and lost their file.
struct PlannedRecording {
    QString id;
    QString callId;
    QString providerId;
    int seconds = 0;
    QDateTime createdAt;
    QDateTime expiresAt;
    bool store = false;
    std::optional<StoredAudio> stored;

    bool expired(const QDateTime& now) const { return expiresAt < now; }
};

// The call history of the demo: `count` ended calls over the 120 days before today, about 250
// confirmed bookings made on them, and recordings of about a quarter of them (plus a few recorded
// calls whose recording has not arrived yet).
class CallPlan {
public:
    static constexpr int kDays = 120;
    static constexpr int kRetentionDays = 114;

    static CallPlan make(telsim::SeededRandom& random, const SeedPeople& people, const QDateTime& now, int count);

    std::vector<SeededCall> calls;
    Json bookings = Json::array();
    Json bookingHistory = Json::array();
    std::vector<PlannedRecording> recordings;

    Json callRows() const;
    Json recordingRows() const;
    static const QStringList& recordingColumns();
};

}  // namespace zelmo::seed
