/*
 * Looks up a step's marker row, first making the schema and table so that the query also works on
 * a new database. It only reads the marker and does not set it.
 */
#include "seed_step.h"

namespace zelmo::seed {

bool seedStepDone(gateway::PgConnection& db, const QString& step) {
    db.exec(QStringLiteral("create schema if not exists zelmo_meta; "
                           "create table if not exists zelmo_meta.demo_seed (step text primary key, calls integer, "
                           "done_at timestamptz not null default now())"));
    gateway::SqlParams params;
    const QString name = params.add(step);
    return db.exec(QStringLiteral("select 1 from zelmo_meta.demo_seed where step = %1").arg(name), params).rows() > 0;
}

}  // namespace zelmo::seed
