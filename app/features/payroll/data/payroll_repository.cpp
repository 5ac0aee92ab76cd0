/*
 * Reads and writes payroll rows through the Supabase client and turns the JSON replies into domain
 * records. Lists of records are built by records(), and both item lists share the query in
 * readItems. Saving or deleting an item is followed by _refreshRunTotals, which adds up the run's
 * stored lines and writes the count and sums to the run row, so the item write has to finish
 * first. The public calls do their requests inside asAppFailure, while the private helpers rely on
 * their callers for that.
 */
#include "features/payroll/data/payroll_repository.h"

#include "core/data/paged_reader.h"
#include "core/data/row_reader.h"
#include "core/errors/app_failure.h"
#include "core/errors/as_app_failure.h"
#include "features/auth/data/staff_profiles.h"
#include "features/payroll/domain/payroll_amount.h"

#include "supabase/order_direction.h"

#include <algorithm>

namespace zelmo {
namespace {

const QString kRuns = QStringLiteral("payroll_runs");
const QString kItems = QStringLiteral("payroll_items");

// Works for a type with a static fromMap that takes a row's JSON. Records are appended in the
// order RowReader::rows gives, which matters to the callers that let the server sort.
template <class Record>
std::vector<Record> records(const Json& rows, const QString& table) {
    std::vector<Record> read;
    for (const RowReader& row : RowReader::rows(rows, table)) {
        read.push_back(Record::fromMap(row.json()));
    }
    return read;
}

// A refused new line; one refused because its employee already has a line in the run says so.
AppFailure addFailure(std::exception_ptr error) {
    AppFailure failure = AppFailure::from(error);
    // 23505 is PostgreSQL's code for a broken unique constraint, here the run's one line per
    // employee. Another code keeps the failure as AppFailure::from made it. The reworded failure
    // still carries the code and the original error.
    if (failure.code() == QLatin1String("23505")) {
        return AppFailure(QStringLiteral("This employee is already in this payroll run. Open their line to change it."), failure.code(),
                          error);
    }
    return failure;
}

// The statuses in which a payslip is shown to its employee. A line whose status is "draft",
// "reversed", empty or unknown is held back.
bool released(const QString& status) {
    return status == QLatin1String("approved") || status == QLatin1String("paid") || status == QLatin1String("locked");
}

}  // namespace

QCoro::Task<std::vector<PayPeriodOption>> PayrollRepository::payPeriods() const {
    return asAppFailure([this]() -> QCoro::Task<std::vector<PayPeriodOption>> {
        // Every period, however many years they cover: a run may be needed for any of them.
        QCoro::Task<Json> read = PagedReader::readAll(m_client.from(QStringLiteral("pay_periods"))
                                                          .select(QStringLiteral("id, period_start, period_end, payout_date"))
                                                          .order(QStringLiteral("period_start"), supabase::descending),
                                                      QStringLiteral("id"));
        co_return records<PayPeriodOption>(co_await std::move(read), QStringLiteral("pay_periods"));
    });
}

QCoro::Task<std::vector<PayrollRun>> PayrollRepository::runs() const {
    return asAppFailure([this]() -> QCoro::Task<std::vector<PayrollRun>> {
        QCoro::Task<Json> read =
            m_client.from(kRuns)
                .select(QStringLiteral("id, pay_period_id, status, employee_count, total_gross, total_net, "
                                       "pay_periods(period_start, period_end, payout_date)"))
                .order(QStringLiteral("created_at"), supabase::descending)
                .execute();
        co_return records<PayrollRun>(co_await std::move(read), kRuns);
    });
}

// Shared by items(), which filters on run_id, and myItems(), which filters on user_id. The strings
// are taken by value so that the coroutine frame owns them while the query is under way.
QCoro::Task<std::vector<PayrollItem>> PayrollRepository::readItems(QString column, QString value) const {
    QCoro::Task<Json> read = m_client.from(kItems).select(QString::fromLatin1(kItemColumns)).eq(column, value).execute();
    co_return records<PayrollItem>(co_await std::move(read), kItems);
}

QCoro::Task<std::vector<PayrollItem>> PayrollRepository::items(QString runId) const {
    // This function is not a coroutine, so runId is moved into the lambda: the parameter itself is
    // destroyed once the task is returned, which may be before the query ends.
    return asAppFailure([this, runId = std::move(runId)]() mutable -> QCoro::Task<std::vector<PayrollItem>> {
        QCoro::Task<std::vector<PayrollItem>> read = readItems(QStringLiteral("run_id"), runId);
        std::vector<PayrollItem> items = co_await std::move(read);
        // The comparison goes by character code, so "Zoe" comes before "adam". Being stable, the
        // sort keeps lines with the same name in the order they arrived.
        std::stable_sort(items.begin(), items.end(), [](const PayrollItem& a, const PayrollItem& b) {
            return QString::compare(a.fullName, b.fullName, Qt::CaseSensitive) < 0;
        });
        co_return items;
    });
}

QCoro::Task<std::vector<PayrollItem>> PayrollRepository::myItems() const {
    const std::optional<QString> userId = m_client.auth().currentUserId();
    // Checked before asking, so that without a session no query is sent and no failure is raised.
    if (!userId) {
        co_return std::vector<PayrollItem>{};
    }
    // Capturing by reference holds here because myItems() is itself a coroutine: its frame, with
    // userId in it, stays until the awaited task is done.
    co_return co_await asAppFailure([&]() -> QCoro::Task<std::vector<PayrollItem>> {
        QCoro::Task<std::vector<PayrollItem>> read = readItems(QStringLiteral("user_id"), *userId);
        std::vector<PayrollItem> items = co_await std::move(read);
        // The query filters on the user alone, so lines of unreleased runs arrive too and are
        // dropped here.
        std::erase_if(items, [](const PayrollItem& item) { return !released(item.status); });
        // An item without a period end sorts as the epoch, after every dated one.
        const QDateTime epoch = QDate(1970, 1, 1).startOfDay();
        // The later end goes first: periods ending on the 15th and the 31st of one month come out
        // as 31st, 15th. Equal ends keep the order they arrived in.
        std::stable_sort(items.begin(), items.end(), [&](const PayrollItem& a, const PayrollItem& b) {
            return a.periodEnd.value_or(epoch) > b.periodEnd.value_or(epoch);
        });
        co_return items;
    });
}

QCoro::Task<QString> PayrollRepository::createRun(QString payPeriodId) const {
    const std::optional<QString> userId = m_client.auth().currentUserId();
    co_return co_await asAppFailure([&]() -> QCoro::Task<QString> {
        // A run starts as "draft". Without a session the request is still made, with created_by
        // sent as null.
        Json row{{"pay_period_id", payPeriodId.toStdString()},
                 {"status", "draft"},
                 {"created_by", userId ? Json(userId->toStdString()) : Json(nullptr)}};
        // Asking for the id with select() and single() makes the insert answer with the new row as
        // one object, from which the id is read below.
        QCoro::Task<Json> insert = m_client.from(kRuns).insert(std::move(row)).select(QStringLiteral("id")).single();
        const Json created = co_await std::move(insert);
        co_return RowReader(created, kRuns).requiredText("id");
    });
}

QCoro::Task<> PayrollRepository::setStatus(QString runId, QString status) const {
    const std::optional<QString> userId = m_client.auth().currentUserId();
    // Sent in UTC, so the stamp does not depend on the device's time zone: 08:30 at UTC+8 goes out
    // as 00:30 with a Z.
    const std::string at = m_clock.now().toUTC().toString(Qt::ISODateWithMs).toStdString();
    const Json by = userId ? Json(userId->toStdString()) : Json(nullptr);
    Json body{{"status", status.toStdString()}};
    // Each of these moves adds its own stamps. "paid" sends status, paid_by and paid_at; "locked"
    // sends status and locked_at, without a user. Another status, such as "draft", sends the
    // status alone, and columns that are not sent keep what they hold.
    if (status == QLatin1String("approved")) {
        body["approved_by"] = by;
        body["approved_at"] = at;
    } else if (status == QLatin1String("paid")) {
        body["paid_by"] = by;
        body["paid_at"] = at;
    } else if (status == QLatin1String("locked")) {
        body["locked_at"] = at;
    }
    co_return co_await asAppFailure([&]() -> QCoro::Task<> {
        QCoro::Task<Json> update = m_client.from(kRuns).update(std::move(body)).eq(QStringLiteral("id"), runId).execute();
        co_await std::move(update);
    });
}

QCoro::Task<> PayrollRepository::saveItem(std::optional<QString> itemId, QString runId, QString userId, PayrollItemAmounts amounts) const {
    Json row = Json::object();
    // For a new line the id key is left out rather than sent as null, so the database can fill it
    // in.
    if (itemId) {
        row["id"] = itemId->toStdString();
    }
    row["run_id"] = runId.toStdString();
    row["user_id"] = userId.toStdString();
    row.update(amounts.toRow());
    co_return co_await asAppFailure([&]() -> QCoro::Task<> {
        // A new line is only ever inserted: the run's one-line-per-employee key then refuses a second
        // line for someone already in the run, where an upsert would overwrite their figures.
        supabase::QueryBuilder write = m_client.from(kItems);
        if (itemId) {
            // The conflict target is the pair of run and employee, not the id: the stored line for
            // that pair takes the new figures instead of the write being refused.
            write.upsert(std::move(row), supabase::UpsertOptions{{QStringLiteral("run_id"), QStringLiteral("user_id")}});
        } else {
            write.insert(std::move(row));
        }
        try {
            QCoro::Task<Json> writing = write.execute();
            co_await std::move(writing);
        } catch (...) {
            // A changed line passes its error on as it is; only a new one can get the message
            // about an employee already in the run. Both then go through the surrounding
            // asAppFailure.
            if (itemId) {
                throw;
            }
            throw addFailure(std::current_exception());
        }
        // Reached only when the write succeeded, since a failed one has thrown by now. A failure
        // of the recount reaches the caller too, although the line is already stored.
        QCoro::Task<> recount = _refreshRunTotals(runId);
        co_await std::move(recount);
    });
}

QCoro::Task<> PayrollRepository::deleteItem(QString itemId, QString runId) const {
    return asAppFailure([this, itemId = std::move(itemId), runId = std::move(runId)]() mutable -> QCoro::Task<> {
        QCoro::Task<Json> remove = m_client.from(kItems).remove().eq(QStringLiteral("id"), itemId).execute();
        co_await std::move(remove);
        // The line is gone by now and can no longer tell which run it belonged to, so the caller
        // has to supply the run id.
        QCoro::Task<> recount = _refreshRunTotals(runId);
        co_await std::move(recount);
    });
}

// Works the totals out from the stored lines instead of adjusting the old ones, so repeating it on
// the same lines gives the same result. Two lines with net pay 100.00 and 250.50 give an
// employee_count of 2 and a total_net of 350.50; a run without lines gets a count of 0 and zero
// sums.
QCoro::Task<> PayrollRepository::_refreshRunTotals(QString runId) const {
    QCoro::Task<Json> read = m_client.from(kItems)
                                 .select(QStringLiteral("gross_pay, total_deductions, net_pay"))
                                 .eq(QStringLiteral("run_id"), runId)
                                 .execute();
    const Json rows = co_await std::move(read);
    Money gross = PayrollAmount::zero();
    Money deductions = PayrollAmount::zero();
    Money net = PayrollAmount::zero();
    const std::vector<RowReader> readers = RowReader::rows(rows, kItems);
    for (const RowReader& row : readers) {
        gross += PayrollAmount::column(row, "gross_pay");
        deductions += PayrollAmount::column(row, "total_deductions");
        net += PayrollAmount::column(row, "net_pay");
    }
    Json totals{{"employee_count", readers.size()},
                {"total_gross", PayrollAmount::toJson(gross)},
                {"total_deductions", PayrollAmount::toJson(deductions)},
                {"total_net", PayrollAmount::toJson(net)}};
    QCoro::Task<Json> update = m_client.from(kRuns).update(std::move(totals)).eq(QStringLiteral("id"), runId).execute();
    co_await std::move(update);
}

// Takes two reads: first the employees of this run, then the lines those employees have in other
// runs.
QCoro::Task<QStringList> PayrollRepository::employeesInOtherRuns(QString runId, QString payPeriodId) const {
    return asAppFailure([this, runId = std::move(runId), payPeriodId = std::move(payPeriodId)]() mutable -> QCoro::Task<QStringList> {
        QCoro::Task<Json> readMine = PagedReader::readAll(
            m_client.from(kItems).select(QStringLiteral("id, user_id")).eq(QStringLiteral("run_id"), runId), QStringLiteral("id"));
        const Json mine = co_await std::move(readMine);
        QList<supabase::FilterValue> employees;
        for (const RowReader& row : RowReader::rows(mine, kItems)) {
            employees.append(row.requiredText("user_id"));
        }
        QStringList names;
        // Stops before the second read: a run without lines has nobody to compare, and the user
        // filter would get an empty list.
        if (employees.isEmpty()) {
            co_return names;
        }
        supabase::QueryBuilder others =
            m_client.from(kItems)
                .select(QStringLiteral("id, user_id, profiles!payroll_items_user_id_fkey(full_name), payroll_runs!inner(pay_period_id, status)"))
                .neq(QStringLiteral("run_id"), runId)
                .in(QStringLiteral("user_id"), std::move(employees));
        // Both conditions apply to the joined run. The inner join in the select is what makes them
        // drop the line itself; with a plain embed, PostgREST would return the line with its run
        // left empty.
        others.filterEmbedded(kRuns, supabase::Filter::eq(QStringLiteral("pay_period_id"), payPeriodId));
        others.filterEmbedded(kRuns, supabase::Filter::neq(QStringLiteral("status"), QStringLiteral("reversed")));
        QCoro::Task<Json> readOthers = PagedReader::readAll(std::move(others), QStringLiteral("id"));
        const Json elsewhere = co_await std::move(readOthers);
        for (const RowReader& row : RowReader::rows(elsewhere, kItems)) {
            // A missing or blank name must not hide the double payment, so the line is still
            // reported, as "An employee".
            const QString name = row.embeddedText("profiles", "full_name").value_or(QString()).trimmed();
            names.append(name.isEmpty() ? QStringLiteral("An employee") : name);
        }
        // Names are compared as text, so an employee with lines in two other runs is listed once.
        names.removeDuplicates();
        names.sort(Qt::CaseInsensitive);
        co_return names;
    });
}

QCoro::Task<std::vector<PayableUser>> PayrollRepository::payableUsers() const {
    return asAppFailure([this]() -> QCoro::Task<std::vector<PayableUser>> {
        supabase::QueryBuilder query = m_client.from(QStringLiteral("profiles")).select(QStringLiteral("id, full_name, role"));
        QCoro::Task<Json> read = StaffProfiles::activeByName(query).execute();
        co_return records<PayableUser>(co_await std::move(read), QStringLiteral("profiles"));
    });
}

}  // namespace zelmo
