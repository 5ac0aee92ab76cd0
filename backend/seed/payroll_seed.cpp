/*
 * Fills the past half months with demo payroll, one period at a time. run() counts the half-month
 * starts back from today, then for each one inserts the period, its run and the staff's items in a
 * single statement, and moves the run on to the status its place in the list calls for. The writes
 * and the step's mark share one transaction, so a failure part of the way leaves neither payroll
 * rows nor a mark, and the step can run again.
 */
#include "payroll_seed.h"

#include <stdexcept>

namespace zelmo::seed {
namespace {

constexpr int kPeriods = 12;

// The mark table is created before the transaction opens, so the query below also works on a new
// database. A row from either half of the union counts as done: pay periods entered without the
// demo stop the step just as its own mark does.
bool alreadySeeded(gateway::PgConnection& db) {
    db.exec(QStringLiteral("create schema if not exists zelmo_meta; "
                           "create table if not exists zelmo_meta.demo_seed (step text primary key, calls integer, "
                           "done_at timestamptz not null default now())"));
    return db.exec(QStringLiteral("select 1 from zelmo_meta.demo_seed where step = 'payroll' "
                                  "union all select 1 from public.pay_periods limit 1"))
               .rows() > 0;
}

// The half month (1st to 15th, or 16th to its end) just before the one starting on `halfStart`.
QDate previousHalfStart(const QDate& halfStart) {
    // From a 1st, one month back plus 15 days is the 16th: 1 March gives 1 February, then 16
    // February. From a 16th it is the 1st of the same month.
    return halfStart.day() == 1 ? QDate(halfStart.year(), halfStart.month(), 1).addMonths(-1).addDays(15)
                                : QDate(halfStart.year(), halfStart.month(), 1);
}

QDate halfEnd(const QDate& halfStart) {
    return halfStart.day() == 1 ? halfStart.addDays(14) : QDate(halfStart.year(), halfStart.month(), halfStart.daysInMonth());
}

// The status of the run of period `index` (0 the oldest).
QString statusOf(int index) {
    // Indexes 0 to 5 are locked, 6 and 7 paid, 8 and 9 approved, 10 and 11 drafts. The bounds are
    // fixed, so a change to kPeriods needs new ones here.
    if (index < 6) {
        return QStringLiteral("locked");
    }
    if (index < 8) {
        return QStringLiteral("paid");
    }
    return index < 10 ? QStringLiteral("approved") : QStringLiteral("draft");
}

}  // namespace

PayrollOutcome PayrollSeed::run(gateway::PgConnection& db, const QDateTime& now) {
    if (alreadySeeded(db)) {
        return {};
    }
    const gateway::PgResult admin = db.exec(QStringLiteral("select id from public.profiles where email = 'super-admin@zelmo.local'"));
    if (admin.rows() == 0) {
        throw std::runtime_error("the demo account super-admin@zelmo.local is missing (run backend/run start)");
    }
    const QString superAdmin = admin.text(0, 0);
    const QDate today = now.date();
    // The half month in progress is only the starting point and gets no period. On 10 March 2024
    // it starts on 1 March, and the loop collects 16 February, 1 February and so on, back to 1
    // September 2023.
    QDate start = today.day() <= 15 ? QDate(today.year(), today.month(), 1) : QDate(today.year(), today.month(), 16);
    QList<QDate> starts;
    for (int i = 0; i < kPeriods; ++i) {
        start = previousHalfStart(start);
        // Prepending puts the oldest start at index 0, the order statusOf() counts in.
        starts.prepend(start);
    }

    PayrollOutcome outcome;
    outcome.added = true;
    db.exec(QStringLiteral("begin"));
    try {
        for (int index = 0; index < kPeriods; ++index) {
            const QDate end = halfEnd(starts[index]);
            const QDate payout = end.addDays(5);
            gateway::SqlParams params;
            const QString from = params.add(starts[index].toString(Qt::ISODate));
            const QString to = params.add(end.toString(Qt::ISODate));
            const QString paidOn = params.add(payout.toString(Qt::ISODate));
            const QString creator = params.add(superAdmin);
            // The index drives the varying amounts together with the length of the account's
            // e-mail. An agent with a 17-character address gets, in period 0, 17500 + 250 * (17 %
            // 4) = 17750 basic pay and 7333 * 0.15 = 1099.95 tax; in period 1, 18 % 3 is 0 and
            // overtime is added. The modulo signs in the SQL need the space after them, or
            // QString::arg would take them for placeholders.
            const QString variation = params.add(QString::number(index));
            // Every demo staff account's pay by role, with a little overtime, night work and a loan that
            // vary from period to period; deductions follow the statutory rates roughly. Members are the
            // company's customers and never on its payroll.
            const gateway::PgResult made = db.exec(
                QStringLiteral(
                    "with period as (insert into public.pay_periods (period_start, period_end, payout_date) "
                    "values (%1::date, %2::date, %3::date) returning id), "
                    "run as (insert into public.payroll_runs (pay_period_id, created_by, created_at) "
                    "select id, %4::uuid, %2::date + time '18:00' from period returning id), "
                    "pay as (select p.id, case p.role when 'super_admin' then 60000 when 'admin' then 32000 "
                    "else 17500 end + 250 * ((%5::int + length(p.email)) % 4) as basic, "
                    "case when p.role = 'agent' then 850 + 40 * (%5::int % 5) else 0 end as night, "
                    "case when (%5::int + length(p.email)) % 3 = 0 then 1200.50 else 0 end as overtime, "
                    "case when %5::int % 6 = 2 then 1500 else 0 end as holiday, "
                    "case when (%5::int + length(p.email)) % 7 = 0 then 2500 else 0 end as bonus, "
                    "case when p.email like 'agent2%' then 1800 else 0 end as loan "
                    "from public.profiles p where p.is_active and p.role <> 'member' and p.email ~ '^(super-admin|admin[0-9]?|agent[0-9]?)@zelmo\\.local$') "
                    "insert into public.payroll_items (run_id, user_id, basic_pay, night_differential, overtime_pay, holiday_pay, bonus, "
                    "sss_ee, philhealth_ee, pagibig_ee, withholding_tax, loan_deductions) "
                    "select run.id, pay.id, basic, night, overtime, holiday, bonus, least(round(basic * 0.045, 2), 1350), "
                    "round(basic * 0.025, 2), 100, round(greatest(basic - 10417, 0) * 0.15, 2), loan from run, pay returning run_id")
                    .arg(from, to, paidOn, creator, variation),
                params);
            // The period and the run are inserted even when no profile matches, since PostgreSQL
            // completes inserting CTEs regardless. The throw leads to the rollback that removes
            // them.
            if (made.rows() == 0) {
                throw std::runtime_error("the demo accounts are missing (run backend/run start)");
            }
            // The statement returns the run's id once per item, so its rows count the items and
            // its first cell names the run updated below.
            outcome.items += made.rows();
            ++outcome.runs;
            const QString status = statusOf(index);
            if (status == QLatin1String("draft")) {
                continue;
            }
            // Forward through each status up to the run's, stamped as the super admin did it.
            const QString moves[] = {
                QStringLiteral("status = 'approved', approved_by = :who::uuid, approved_at = :payout::date - 2 + time '10:00'"),
                QStringLiteral("status = 'paid', paid_by = :who::uuid, paid_at = :payout::date + time '09:00'"),
                QStringLiteral("status = 'locked', locked_at = :payout::date + 3 + time '17:00'"),
            };
            // Drafts have left the loop by now, so what is neither approved nor paid is locked and
            // takes all three moves. A period ending on 15 February pays out on the 20th: approved
            // on the 18th, paid on the 20th, locked on the 23rd.
            const int steps = status == QLatin1String("approved") ? 1 : status == QLatin1String("paid") ? 2 : 3;
            for (int step = 0; step < steps; ++step) {
                gateway::SqlParams move;
                QString changes = moves[step];
                // The locking move names no person. PostgreSQL cannot tell the type of a parameter
                // that the statement doesn't use, so the id is bound only where it occurs.
                if (changes.contains(QLatin1String(":who"))) {
                    changes.replace(QLatin1String(":who"), move.add(superAdmin));
                }
                changes.replace(QLatin1String(":payout"), move.add(payout.toString(Qt::ISODate)));
                const QString run = move.add(made.text(0, 0));
                db.exec(QStringLiteral("update public.payroll_runs set %1 where id = %2::uuid").arg(changes, run), move);
            }
        }
        db.exec(QStringLiteral("insert into zelmo_meta.demo_seed (step) values ('payroll')"));
        db.exec(QStringLiteral("commit"));
    } catch (...) {
        db.exec(QStringLiteral("rollback"));
        throw;
    }
    return outcome;
}

}  // namespace zelmo::seed
