/*
 * Builds the membership side of the demo in two phases. The first runs once per database and
 * writes plans, accounts, subscriptions, bills, payment settings and private leads in one
 * transaction, driven by the constant tables, which refer to each other by index. The second runs
 * every time: it looks for the paying member's bills that have no submission yet and pays them
 * through the gateway, with the super admin as reviewer. It comes after the commit because the
 * gateway can see only committed bills, and a run that broke off before paying is picked up by the
 * next.
 */
#include "membership_seed.h"

#include "bulk_insert.h"
#include "change_feed_pause.h"
#include "proof_picture.h"
#include "seed_actor.h"
#include "seed_step.h"
#include "unknown_password.h"

#include <optional>
#include <vector>

namespace zelmo::seed {
namespace {

const QString kSuperAdmin = QStringLiteral("super-admin@zelmo.local");
const QString kProofs = QStringLiteral("payment-proofs");

// The price stays text up to the database's numeric cast, so it does not pass through a
// floating-point value.
struct Plan {
    const char* name;
    const char* price;
    const char* description;
    const char* features;  // JSON array
    bool active;
};

// The order matters: Member::plan is an index into this table and into the ids addPlans returns.
// Add new plans at the end, or adjust the roster.
constexpr Plan kPlans[] = {
    {"Starter", "499.00", "Shared lead lists and e-mail support.", R"(["Shared lead lists", "E-mail support"])", true},
    {"Professional", "999.00", "Private leads, priority support and a monthly report.",
     R"(["Shared lead lists", "Private leads", "Priority support", "Monthly report"])", true},
    {"Founders 2023", "299.00", "The first members' plan, no longer offered.", R"(["Shared lead lists"])", false},
};

// A member's bills, oldest first, one a month up to the newest, due `newestDueInDays` from the seeding
// day: P paid, U unpaid, O overdue, C cancelled; a, r and s are left payable here and paid through the
// gateway (approved, rejected, left submitted).
struct Member {
    const char* name;  // null: the account is there already
    const char* email;
    // Index into kPlans.
    int plan;
    // Stored as it stands; addSubscriptions also checks for "cancelled", which leaves the
    // subscription without a next billing date.
    const char* subscription;
    // Negative when even the newest bill is already past due.
    int newestDueInDays;
    // One letter for each bill, so the length of the string is the number of bills.
    const char* bills;
};

// A member's position becomes part of the bill numbers, so reordering the roster in a database
// already seeded would make unpaidPayments look for the wrong bills.
constexpr Member kRoster[MembershipSeed::kMembers] = {
    {nullptr, "member@zelmo.local", 1, "active", 5, "PPPars"},
    {nullptr, "elif.yilmaz@zelmo.local", 0, "active", 12, "PPPU"},
    {"Ines Moreau", "ines.moreau@zelmo.local", 0, "payment_due", 3, "PPOU"},
    {"Jonah Park", "jonah.park@zelmo.local", 1, "suspended", 9, "POOU"},
    {"Keiko Sato", "keiko.sato@zelmo.local", 2, "cancelled", -20, "PC"},
};

// The member who pays through the gateway: the demo login (the first member).
constexpr int kPayer = 0;

// A null e-mail or note is stored as SQL null, by way of text().
struct PrivateLead {
    const char* name;
    const char* phone;
    const char* email;
    const char* notes;
};

constexpr PrivateLead kLeads[] = {
    {"Rowan Ellis", "(608) 555-0141", "rowan.ellis@example.com", "Met at the spring open house; wants a call after 5 pm."},
    {"Sofia Lindgren", "(608) 555-0142", nullptr, "Referred by a neighbour."},
    {"Tariq Mansour", "(608) 555-0143", "tariq@mansour.example", nullptr},
};

// Counts back from the newest bill. With today 10 March, 5 days to the newest and six bills, bill
// 5 is due on 15 March and bill 2 on 15 December. Each date is reckoned from the newest one, not
// from its neighbour, so a short month does not shift the others: from 31 March, February gives
// its last day but January still the 31st.
QDate dueOf(const Member& member, int bill, const QDate& today) {
    const int newest = static_cast<int>(qstrlen(member.bills)) - 1;
    return today.addDays(member.newestDueInDays).addMonths(bill - newest);
}

// "MB-<month due>-<member><bill>": the last five characters find a bill again at a later run.
QString suffixOf(int member, int bill) {
    // Both numbers count from 1: member 0, bill 3 gives "-0104". The length is five characters
    // only while both stay below 100.
    return QStringLiteral("-%1%2").arg(member + 1, 2, 10, QLatin1Char('0')).arg(bill + 1, 2, 10, QLatin1Char('0'));
}

// Capital letters fix the status whatever the date. The payable ones follow it: for the first
// member, whose newest bill is due in 5 days, `s` is unpaid, while `a` and `r`, due at least a
// month earlier, are overdue.
QString statusOf(char letter, const QDate& due, const QDate& today) {
    switch (letter) {
    case 'P': return QStringLiteral("paid");
    case 'C': return QStringLiteral("cancelled");
    case 'O': return QStringLiteral("overdue");
    case 'U': return QStringLiteral("unpaid");
    default: return due < today ? QStringLiteral("overdue") : QStringLiteral("unpaid");
    }
}

// Written in UTC with its zone, so the stored moment does not depend on the database session's
// time zone.
std::string stamp(const QDateTime& at) {
    return at.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

// Keeps null apart from an empty string, so that an absent value reaches the database as null.
std::optional<QByteArray> text(const char* value) {
    return value ? std::optional<QByteArray>(value) : std::nullopt;
}

QString single(gateway::PgConnection& db, const QString& sql, const gateway::SqlParams& params) {
    return db.exec(sql, params).text(0, 0);
}

// The ids come back in the order of kPlans, which lets Member::plan index them directly.
QStringList addPlans(gateway::PgConnection& db) {
    QStringList ids;
    for (const Plan& plan : kPlans) {
        gateway::SqlParams params;
        const QString sql = QStringLiteral("insert into public.subscription_plans (name, price, description, features, is_active) "
                                           "values (%1, %2::numeric, %3, %4::jsonb, %5::boolean) returning id")
                                .arg(params.add(QString::fromUtf8(plan.name)), params.add(QString::fromUtf8(plan.price)),
                                     params.add(QString::fromUtf8(plan.description)), params.add(QString::fromUtf8(plan.features)),
                                     params.add(QString::fromLatin1(plan.active ? "true" : "false")));
        ids.append(single(db, sql, params));
    }
    return ids;
}

// The members' ids, making the accounts that are not there yet as the acting super admin.
QStringList addMembers(gateway::PgConnection& db) {
    QStringList ids;
    for (const Member& member : kRoster) {
        // Looked up instead of created, but still appended in its turn: callers use the roster
        // position to find a member's id.
        if (!member.name) {
            ids.append(demoAccountId(db, QString::fromUtf8(member.email)));
            continue;
        }
        gateway::SqlParams params;
        // Needs the super admin set as the acting user beforehand, which run does. The password
        // goes straight into the call and is not kept here.
        const QString sql = QStringLiteral("select internal.admin_create_user(%1, %2, %3, 'member', null, true) ->> 'user_id'")
                                .arg(params.add(QString::fromUtf8(member.name)), params.add(QString::fromUtf8(member.email)),
                                     params.add(QString::fromStdString(unknownPassword())));
        ids.append(single(db, sql, params));
    }
    return ids;
}

// Each member's subscription and bills; the number of bills.
long long addSubscriptions(gateway::PgConnection& db, const QStringList& members, const QStringList& plans, const QDateTime& now) {
    const QDate today = now.date();
    Json bills = Json::array();
    // Minutes before `now` for the cap on a bill's issue time, counting down with each bill. A
    // bill due in 20 days would otherwise be issued 6 days ahead; the cap puts it in the past, and
    // later bills get later times. kBills must be no less than the number of letters in the
    // roster, or the last caps would reach `now` or pass it.
    int order = MembershipSeed::kBills;
    for (int m = 0; m < MembershipSeed::kMembers; ++m) {
        const Member& member = kRoster[m];
        const int count = static_cast<int>(qstrlen(member.bills));
        const QDate newest = dueOf(member, count - 1, today);
        const bool cancelled = QLatin1String(member.subscription) == QLatin1String("cancelled");
        gateway::SqlParams params;
        // The price is copied from the plan's row, so the subscription keeps its own. It is dated
        // one month before the oldest bill falls due: with that bill due on 15 October, the
        // subscription starts on 15 September. The current period ends when the newest bill is
        // due, even for a cancelled one.
        const QString sql =
            QStringLiteral("insert into public.member_subscriptions (member_id, plan_id, status, price, current_period_end, "
                           "next_billing_date, created_at) "
                           "select %1::uuid, p.id, %3, p.price, %4::timestamptz, %5::timestamptz, %6::timestamptz "
                           "from public.subscription_plans p where p.id = %2::uuid returning id")
                .arg(params.add(members[m]), params.add(plans[member.plan]), params.add(QString::fromUtf8(member.subscription)),
                     params.add(QString::fromStdString(stamp(newest.startOfDay()))),
                     params.add(cancelled ? std::nullopt : std::optional(QByteArray::fromStdString(stamp(newest.startOfDay())))),
                     params.add(QString::fromStdString(stamp(dueOf(member, 0, today).addMonths(-1).startOfDay()))));
        const QString subscription = single(db, sql, params);
        for (int b = 0; b < count; ++b) {
            const QDate due = dueOf(member, b, today);
            // Issued two weeks before they are due, and never after the seeding time.
            const QDateTime issued = std::min(due.addDays(-14).startOfDay(), now.addSecs(-60LL * order--));
            // The first member's sixth bill, due in March 2025, is numbered "MB-202503-0106".
            bills.push_back(Json{{"bill_number", (QStringLiteral("MB-") + due.toString(QStringLiteral("yyyyMM")) + suffixOf(m, b)).toStdString()},
                                 {"member_id", members[m].toStdString()},
                                 {"plan_id", plans[member.plan].toStdString()},
                                 {"subscription_id", subscription.toStdString()},
                                 {"amount", kPlans[member.plan].price},
                                 {"due_date", due.toString(Qt::ISODate).toStdString()},
                                 {"status", statusOf(member.bills[b], due, today).toStdString()},
                                 {"created_at", stamp(issued)}});
        }
    }
    return bulkInsert(db, QStringLiteral("public.member_bills"),
                      {QStringLiteral("bill_number text"), QStringLiteral("member_id uuid"), QStringLiteral("plan_id uuid"),
                       QStringLiteral("subscription_id uuid"), QStringLiteral("amount numeric"), QStringLiteral("due_date date"),
                       QStringLiteral("status text"), QStringLiteral("created_at timestamptz")},
                      bills);
}

// If the payment method already has settings, they are left as they are.
void addPaymentSettings(gateway::PgConnection& db, const QString& superAdmin) {
    gateway::SqlParams params;
    db.exec(QStringLiteral("insert into public.payment_settings (payment_method, display_name, account_name, account_number, "
                           "instructions, uploaded_by) "
                           "values ('gcash', 'GCash', 'Zelmo Call Center Inc.', '0917 555 0142', "
                           "'Send the exact amount of the bill, then upload the receipt with its reference number.', %1::uuid) "
                           "on conflict (payment_method) do nothing")
                .arg(params.add(superAdmin)),
            params);
}

// The demo member's private leads, through the procedure members call.
void addPrivateLeads(gateway::PgConnection& db, const QString& member) {
    // Replaces the super admin as the acting user, so anything that needs the admin's rights has
    // to be done before this.
    actAs(db, member);
    for (const PrivateLead& lead : kLeads) {
        gateway::SqlParams params;
        const QString sql = QStringLiteral("select public.create_private_member_lead(%1, %2, %3, %4)")
                                .arg(params.add(QString::fromUtf8(lead.name)), params.add(QString::fromUtf8(lead.phone)),
                                     params.add(text(lead.email)), params.add(text(lead.notes)));
        db.exec(sql, params);
    }
}

// The payer's bills still waiting for the payment the plan gives them: (letter, bill id, amount).
struct Unpaid {
    // The letter from the roster; pay() uses it to choose the review.
    char letter;
    QString id;
    double amount;
};

// Looks a bill up by the payer's e-mail and the end of its number. The month in the number dates
// from the seeding day, so a later run could not work out the full number from its own date. Any
// submission takes a bill off the list, whatever its review said, so no bill is paid twice.
std::vector<Unpaid> unpaidPayments(gateway::PgConnection& db) {
    const Member& payer = kRoster[kPayer];
    std::vector<Unpaid> waiting;
    for (int b = 0; payer.bills[b]; ++b) {
        const char letter = payer.bills[b];
        if (letter != 'a' && letter != 'r' && letter != 's') {
            continue;
        }
        gateway::SqlParams params;
        const QString sql = QStringLiteral("select b.id, b.amount from public.member_bills b join public.profiles p on p.id = b.member_id "
                                           "where p.email = %1 and right(b.bill_number, 5) = %2 "
                                           "and b.status in ('unpaid', 'overdue') "
                                           "and not exists (select from public.bill_payment_submissions s where s.bill_id = b.id)")
                                .arg(params.add(QString::fromUtf8(payer.email)), params.add(suffixOf(kPayer, b)));
        const gateway::PgResult found = db.exec(sql, params);
        // No row means that the bill has been submitted, settled or removed since; it is passed
        // over without an error.
        if (found.rows() > 0) {
            waiting.push_back({letter, found.text(0, 0), found.text(0, 1).toDouble()});
        }
    }
    return waiting;
}

// Pays the bills through the gateway as the payer, and has the super admin review them.
QCoro::Task<int> pay(SeedHttp& http, const DemoLogin& login, std::vector<Unpaid> bills, QDateTime now) {
    // Two sessions stay signed in side by side, since the payer submits each bill and the super
    // admin reviews it before the next one.
    DemoSession payer(http, login);
    QCoro::Task<> signingIn = payer.signIn(QString::fromUtf8(kRoster[kPayer].email));
    co_await std::move(signingIn);
    DemoSession reviewer(http, login);
    QCoro::Task<> reviewerSigningIn = reviewer.signIn(kSuperAdmin);
    co_await std::move(reviewerSigningIn);
    int paid = 0;
    for (const Unpaid& bill : bills) {
        // Adding the count gives each bill of this run a different millisecond, and with it a
        // different file name and reference number.
        const qint64 at = now.toMSecsSinceEpoch() + paid;
        const QString proof = QStringLiteral("%1/%2/%3.png").arg(payer.userId(), bill.id).arg(at);
        // The picture is stored first because the payment that follows names its path.
        QCoro::Task<> storing = payer.upload(kProofs, proof, QByteArrayLiteral("image/png"), proofPicture(paid));
        co_await std::move(storing);
        // The reference is "30" and the last 11 digits of the time, padded with zeros to 13 digits
        // in all: 1700000000123 gives "3000000000123".
        const Json payment{{"bill_id", bill.id.toStdString()},
                           {"amount", bill.amount},
                           {"reference_number", QStringLiteral("30%1").arg(at % 100000000000LL, 11, 10, QLatin1Char('0')).toStdString()},
                           {"proof_path", proof.toStdString()}};
        QCoro::Task<Json> submitting = payer.call(QStringLiteral("submit-member-payment"), payment);
        const Json submitted = co_await std::move(submitting);
        const std::string submission = submitted.value("submission_id", std::string());
        // The letter `s` matches neither branch, so that payment stays submitted and waiting for
        // review.
        if (bill.letter == 'a') {
            QCoro::Task<Json> approving = reviewer.call(QStringLiteral("approve-member-payment"), Json{{"submission_id", submission}});
            co_await std::move(approving);
        } else if (bill.letter == 'r') {
            QCoro::Task<Json> rejecting =
                reviewer.call(QStringLiteral("reject-member-payment"),
                              Json{{"submission_id", submission}, {"note", "The reference number does not match the GCash statement."}});
            co_await std::move(rejecting);
        }
        // Counts payments submitted, including the rejected one and the one left waiting.
        ++paid;
    }
    co_return paid;
}

}  // namespace

QCoro::Task<MembershipOutcome> MembershipSeed::run(gateway::PgConnection& db, SeedHttp& http, DemoLogin login, QDateTime now) {
    MembershipOutcome outcome;
    if (!seedStepDone(db, QStringLiteral("membership"))) {
        outcome.added = true;
        db.exec(QStringLiteral("begin"));
        try {
            // Declared inside the try block, so on an exception it is destroyed before the
            // rollback in the handler runs.
            ChangeFeedPause feed(db, {QStringLiteral("contacts"), QStringLiteral("leads")});
            const QString superAdmin = demoAccountId(db, kSuperAdmin);
            // Must come before addMembers, which creates accounts as the acting user.
            actAs(db, superAdmin);
            const QStringList members = addMembers(db);
            outcome.members = MembershipSeed::kMembers;
            outcome.bills = addSubscriptions(db, members, addPlans(db), now);
            addPaymentSettings(db, superAdmin);
            addPrivateLeads(db, members[kPayer]);
            // Part of the same transaction, so a rollback takes the marker away too and the next
            // run does the whole phase again.
            db.exec(QStringLiteral("insert into zelmo_meta.demo_seed (step) values ('membership')"));
            feed.resume();
            db.exec(QStringLiteral("commit"));
        } catch (...) {
            db.exec(QStringLiteral("rollback"));
            throw;
        }
    }
    // Outside the marker check on purpose: the marker covers only the rows above, and payments are
    // tracked by the submissions themselves.
    std::vector<Unpaid> waiting = unpaidPayments(db);
    if (!waiting.empty()) {
        QCoro::Task<int> paying = pay(http, login, std::move(waiting), now);
        outcome.payments = co_await std::move(paying);
    }
    co_return outcome;
}

}  // namespace zelmo::seed
