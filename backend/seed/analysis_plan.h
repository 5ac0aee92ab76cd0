#pragma once

#include "call_plan.h"

#include "base/json.h"

#include <QDateTime>

namespace zelmo::telsim {
class SeededRandom;
}

namespace zelmo::seed {

// Analyses of recorded demo calls in every state: finished ones (with topics and action items),
// reviewed, corrected, failed, and some still queued, transcribing or analyzing; plus prepared
// results (what the local analysis worker hands out) for the unfinished ones and for about 100 more
// recordings nobody has asked about yet, so "Generate AI analysis" has something to find.
class AnalysisPlan {
public:
    // `reviewers` are the profile ids that reviewed and corrected analyses.
    static AnalysisPlan make(telsim::SeededRandom& random, const CallPlan& calls, const QStringList& reviewers,
                             const QDateTime& now);

    Json analyses = Json::array();
    Json topics = Json::array();
    Json actionItems = Json::array();
    Json prepared = Json::array();  // for internal.prepared_analyses

    // The local worker takes a job once it has settled since its last update, so the demo's analyses
    // under way carry an update time this far ahead of the run; each run moves it on again.
    static QDateTime heldUntil(const QDateTime& now);

    static const QStringList& analysisColumns();
    static const QStringList& topicColumns();
    static const QStringList& actionItemColumns();
    static const QStringList& preparedColumns();
};

}  // namespace zelmo::seed
