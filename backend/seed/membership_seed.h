#pragma once

#include "db/pg_connection.h"
#include "demo_session.h"
#include "seed_http.h"

#include <QCoroTask>
#include <QDateTime>

namespace zelmo::seed {

// What the membership step added; nothing when it ran before.
struct MembershipOutcome {
    bool added = false;
    int members = 0;
    long long bills = 0;
    int payments = 0;  // payments recorded at this run
};

// The membership pages' demo, dated from the seeding day:
// - plans "Starter", "Professional" and the retired "Founders 2023";
// - five members: member@zelmo.local (the demo login), Elif Yilmaz of the administration step and three
//   more made here through the account procedures as super-admin@zelmo.local, each with a subscription
//   (active, active, payment due, suspended, cancelled) and twenty monthly bills between them in every
//   status; the GCash account members pay to; three private leads of the demo member, made through
//   the procedure members use. One transaction kept out of the change feed, marked in
//   zelmo_meta.demo_seed as "membership".
// - three payments of the demo member, each a stored proof and a submission recorded through the
//   gateway's "submit-member-payment" as that member: one approved and one rejected by the super admin
//   through the review functions, one left for review. A bill of them still without a payment gets
//   it at the next run, so an interrupted run is finished later.
// Needs the demo accounts of backend/run, their accounts file and the administration step.
class MembershipSeed {
public:
    static constexpr int kMembers = 5;
    static constexpr int kBills = 20;
    static constexpr int kPayments = 3;

    static QCoro::Task<MembershipOutcome> run(gateway::PgConnection& db, SeedHttp& http, DemoLogin login, QDateTime now);
};

}  // namespace zelmo::seed
