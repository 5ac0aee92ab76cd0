#pragma once

#include "contact_demo_plan.h"

#include "base/json.h"

#include <QDateTime>
#include <QStringList>

namespace zelmo::telsim {
class SeededRandom;
}

namespace zelmo::seed {

// The leads screen's demo: three booking categories and three imported lists of 150 leads each,
// dealt round-robin to the two demo agents, in every outcome, with callbacks due and to come, notes
// and each list's extra sheet columns in sheet order. Rows are keyed by column name for bulkInsert.
class LeadDemoPlan {
public:
    static constexpr int kBatches = 3;
    static constexpr int kLeadsPerBatch = 150;

    // `pool` are the contacts to make leads of, `dnc` those of them on the do-not-call list.
    static LeadDemoPlan make(telsim::SeededRandom& random, const LeadDemoStaff& staff, const QStringList& pool,
                             const QStringList& dnc, const QDateTime& now);

    Json categories = Json::array();
    Json batches = Json::array();
    Json leads = Json::array();

    static const QStringList& categoryColumns();
    static const QStringList& batchColumns();
    static const QStringList& leadColumns();
};

}  // namespace zelmo::seed
