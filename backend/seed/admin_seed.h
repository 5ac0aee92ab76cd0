#pragma once

#include "db/pg_connection.h"

#include <QDateTime>
#include <QStringList>

namespace zelmo::seed {

// What the administration step added; nothing when it ran before.
struct AdminOutcome {
    bool added = false;
    int users = 0;
    long long callbacks = 0;
    long long auditEntries = 0;
};

// The administration pages' demo data, added once per database in one transaction (marked in
// zelmo_meta.demo_seed as "admin"):
// - eight accounts nobody can sign in to, made, deactivated and deleted through the same procedures
//   the "create-user" function runs, acting as super-admin@zelmo.local (so each action leaves its own
//   audit entry). They get no softphone credential here: only the provider hands those out (see
//   AdminCredentialsSeed).
// - nine pending callbacks for agent@zelmo.local, two of them overdue.
// - further audit entries over every area the audit log filters by, up to forty in all: sensitive
//   ones, ones the system wrote (no actor) and an edit that changed nothing.
class AdminSeed {
public:
    static constexpr int kUsers = 8;
    static constexpr int kCallbacks = 9;
    static constexpr int kOverdueCallbacks = 2;
    static constexpr int kAuditEntries = 40;

    static AdminOutcome run(gateway::PgConnection& db, const QDateTime& now);
    // The e-mail addresses of the accounts it makes.
    static QStringList emails();
};

}  // namespace zelmo::seed
