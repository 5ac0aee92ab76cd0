// zelmo-seed-demo: fills a local backend with the demo's call centre data (see history_seed.h, leads_seed.h,
// booking_seed.h, messaging_seed.h, routing_seed.h, live_calls_seed.h, attendance_seed.h, payroll_seed.h,
// report_bookings_seed.h, admin_seed.h, admin_credentials_seed.h and membership_seed.h).
// scripts/run runs it at every start, after backend/run start:
//   zelmo-seed-demo [--calls N] [--today N]
// It reads the stack's settings from the environment that backend/run writes (STATE_DIR/env):
// ZELMO_BACKEND_DB (owner connection), ZELMO_BACKEND_URL, ZELMO_BACKEND_SERVICE_KEY, ZELMO_BACKEND_ANON_KEY,
// ZELMO_BACKEND_ACCOUNTS (the demo accounts, for the steps that sign in) and, when the telephony stand-in
// runs, ZELMO_TELEPHONY_CONTROL_URL. Keys and passwords are never taken from the command line.
#include "admin_credentials_seed.h"
#include "admin_seed.h"
#include "attendance_seed.h"
#include "booking_seed.h"
#include "history_seed.h"
#include "leads_seed.h"
#include "live_calls_seed.h"
#include "membership_seed.h"
#include "messaging_seed.h"
#include "payroll_seed.h"
#include "report_bookings_seed.h"
#include "routing_seed.h"
#include "sheet_seed.h"

#include "base/clock.h"
#include "db/db_error.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTextStream>

#include <stdexcept>

namespace {

// An unset variable reads as an empty string, so the callers' isEmpty checks treat unset and empty
// alike.
QString setting(const char* name) {
    return qEnvironmentVariable(name);
}

// Zero is accepted too, despite the name. Text that is not entirely a number, such as "12x", fails
// the conversion and is refused like a value out of range; the exception ends the program through
// main's handler with the option's name in the message.
int positive(const QCommandLineParser& parser, const QCommandLineOption& option) {
    bool valid = false;
    const int value = parser.value(option).toInt(&valid);
    if (!valid || value < 0 || value > 1000000) {
        throw std::invalid_argument(QStringLiteral("--%1 must be a whole number from 0 to 1000000").arg(option.names().first()).toStdString());
    }
    return value;
}

// Runs the steps one after another on a single database connection and returns the summary line. A
// step that throws ends the run there, and the later steps are not tried.
QCoro::Task<QString> seed(int calls, int today) {
    const QString conninfo = setting("ZELMO_BACKEND_DB");
    const QUrl backend(setting("ZELMO_BACKEND_URL"));
    const QByteArray serviceKey = setting("ZELMO_BACKEND_SERVICE_KEY").toUtf8();
    // Checked before anything is opened, so a run without its environment changes nothing. The
    // anon key, the accounts and the telephony control URL are not checked here.
    if (conninfo.isEmpty() || !backend.isValid() || backend.isEmpty() || serviceKey.isEmpty()) {
        throw std::invalid_argument("ZELMO_BACKEND_DB, ZELMO_BACKEND_URL and ZELMO_BACKEND_SERVICE_KEY must be set "
                                    "(source the env file of backend/run start)");
    }
    zelmo::gateway::PgConnection db(conninfo.toUtf8());
    db.open();
    // Plain `set` lasts for the whole session, so it covers the transactions of all the steps that
    // share this connection; a long bulk insert is then not cut off by a timeout.
    db.exec(QStringLiteral("set statement_timeout = 0; set client_min_messages = warning"));
    zelmo::seed::SeedHttp http;
    // Read once and handed to every step, so that all of them agree on what today is even if the
    // run passes midnight.
    const QDateTime now = zelmo::Clock::system().now();
    // Has to finish before the leads step, which reads the seeded contacts from the database to
    // widen its pool. Run the other way round, the leads would be made from the demo contacts
    // alone, and the marker would keep it that way.
    QCoro::Task<bool> history = zelmo::seed::HistorySeed::run(db, http, {backend, serviceKey}, now, calls);
    const bool added = co_await std::move(history);
    const zelmo::seed::LeadsOutcome leads = zelmo::seed::LeadsSeed::run(db, now);
    const zelmo::seed::BookingsOutcome bookings = zelmo::seed::BookingSeed::run(db, now);
    const zelmo::seed::ReportBookingsOutcome reportBookings = zelmo::seed::ReportBookingsSeed::run(db, now);
    QCoro::Task<zelmo::seed::MessagingOutcome> messagingStep = zelmo::seed::MessagingSeed::run(db, http, {backend, serviceKey}, now);
    const zelmo::seed::MessagingOutcome messaging = co_await std::move(messagingStep);
    // Without the variable this is an empty URL, and the step then opens its calls in the database
    // without posting them anywhere.
    QCoro::Task<zelmo::seed::LiveCallsOutcome> opening =
        zelmo::seed::LiveCallsSeed::run(db, http, QUrl(setting("ZELMO_TELEPHONY_CONTROL_URL")), now, today);
    const zelmo::seed::LiveCallsOutcome live = co_await std::move(opening);
    const zelmo::seed::SheetOutcome sheet = zelmo::seed::SheetSeed::run(db, now);
    // Takes a local calendar date where the other steps take the moment itself.
    const zelmo::seed::RoutingOutcome routing = zelmo::seed::RoutingSeed::run(db, now.toLocalTime().date());
    const zelmo::seed::AttendanceOutcome attendance = zelmo::seed::AttendanceSeed::run(db, now);
    const zelmo::seed::PayrollOutcome payroll = zelmo::seed::PayrollSeed::run(db, now);
    const zelmo::seed::AdminOutcome admin = zelmo::seed::AdminSeed::run(db, now);
    // For the steps that sign in as demo accounts; it holds the anon key, not the service key used
    // above.
    const zelmo::seed::DemoLogin login{backend, setting("ZELMO_BACKEND_ANON_KEY").toUtf8(), setting("ZELMO_BACKEND_ACCOUNTS")};
    // Credentials come from the provider, which only the telephony stand-in plays here.
    zelmo::seed::AdminCredentialsOutcome credentials;
    // When the step is skipped, `credentials` keeps its default values, and the summary is built
    // from those.
    if (!setting("ZELMO_TELEPHONY_CONTROL_URL").isEmpty()) {
        QCoro::Task<zelmo::seed::AdminCredentialsOutcome> provisioning = zelmo::seed::AdminCredentialsSeed::run(db, http, login);
        credentials = co_await std::move(provisioning);
    }
    // Awaited at every run, not just the first: payments still outstanding from an earlier run are
    // made now.
    QCoro::Task<zelmo::seed::MembershipOutcome> membershipStep = zelmo::seed::MembershipSeed::run(db, http, login, now);
    const zelmo::seed::MembershipOutcome membership = co_await std::move(membershipStep);
    // Payments stand outside the added-or-already-there choice because a later run can record some
    // although the membership itself was there before. A first run reads, for example, "membership
    // added (5 members, 20 bills), 3 payments recorded".
    const QString more = QStringLiteral("; %1 softphone credentials provisioned%2; %3, %4 payments recorded")
                             .arg(credentials.provisioned)
                             .arg(credentials.noConnection ? QStringLiteral(" (no credential connection set)") : QString())
                             .arg(membership.added ? QStringLiteral("membership added (%1 members, %2 bills)")
                                                         .arg(membership.members)
                                                         .arg(membership.bills)
                                                   : QStringLiteral("membership already there"))
                             .arg(membership.payments);
    // Each arg call fills the lowest numbered marker left, so the calls below must keep the order
    // of the text, which is not the order in which the steps ran. The inner texts have their own
    // markers filled before they are passed in; a marker left open there would take the next
    // value. The number of history calls shown is the one asked for, not a count of rows.
    co_return QStringLiteral("history %1; %2 live calls closed, %3 opened%4; %5 calls added for today; %6; %7; %8; %9; %10; %11; %12; %13; %14")
        .arg(added ? QStringLiteral("added (%1 calls)").arg(calls) : QStringLiteral("already there"))
        .arg(live.closed)
        .arg(live.opened)
        .arg(live.standInKnowsThem ? QString() : QStringLiteral(" (no telephony stand-in: they cannot be ended there)"))
        .arg(live.addedToday)
        .arg(leads.added ? QStringLiteral("contacts and leads added (%1 contacts, %2 leads)").arg(leads.contacts).arg(leads.leads)
                         : QStringLiteral("contacts and leads already there"))
        .arg(bookings.added ? QStringLiteral("bookings added (%1 bookings, %2 templates)").arg(bookings.bookings).arg(bookings.templates)
                            : QStringLiteral("bookings already there"))
        .arg(sheet.added ? QStringLiteral("client sheet added (%1 days, %2 rows)").arg(sheet.days).arg(sheet.rows)
                         : QStringLiteral("client sheet already there"))
        .arg(messaging.added ? QStringLiteral("messaging added (%1 conversations, %2 messages, %3 attachments)")
                                   .arg(messaging.threads)
                                   .arg(messaging.messages)
                                   .arg(messaging.attachments)
                             : QStringLiteral("messaging already there"))
        .arg(routing.added ? QStringLiteral("routing added (%1 numbers, %2 ring groups, %3 holidays)")
                                 .arg(routing.numbers)
                                 .arg(routing.groups)
                                 .arg(routing.holidays)
                           : QStringLiteral("routing already there"))
        .arg(attendance.added ? QStringLiteral("attendance added (%1 staff, %2 sessions)").arg(attendance.staff).arg(attendance.sessions)
                              : QStringLiteral("attendance already there"))
        .arg(payroll.added ? QStringLiteral("payroll added (%1 runs, %2 payslips)").arg(payroll.runs).arg(payroll.items)
                           : QStringLiteral("payroll already there"))
        .arg(reportBookings.added ? QStringLiteral("report bookings added (%1 categories, %2 bookings)")
                                        .arg(reportBookings.categories)
                                        .arg(reportBookings.bookings)
                                  : QStringLiteral("report bookings already there"))
        .arg(admin.added ? QStringLiteral("administration added (%1 accounts, %2 callbacks, %3 audit entries)")
                               .arg(admin.users)
                               .arg(admin.callbacks)
                               .arg(admin.auditEntries)
                         : QStringLiteral("administration already there")) +
        more;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fills the local backend with the demo's data."));
    parser.addHelpOption();
    // The defaults are text and go through positive() like typed values.
    const QCommandLineOption callsOption(QStringLiteral("calls"), QStringLiteral("Calls in the 120 days of history (first run only)."),
                                         QStringLiteral("n"), QStringLiteral("8000"));
    const QCommandLineOption todayOption(QStringLiteral("today"), QStringLiteral("Calls today, topped up at every run."),
                                         QStringLiteral("n"), QStringLiteral("1200"));
    parser.addOptions({callsOption, todayOption});
    // Prints the help or an error about an unknown option and leaves the program by itself in
    // those cases, so nothing below runs.
    parser.process(app);
    QTextStream err(stderr);
    try {
        QElapsedTimer timer;
        timer.start();
        // waitFor runs the event loop until the coroutine is done and throws its exception again
        // here, where the handlers below can catch it. The options are converted inside the try
        // block for the same reason.
        const QString summary = QCoro::waitFor(seed(positive(parser, callsOption), positive(parser, todayOption)));
        QTextStream(stdout) << "demo data: " << summary << " (" << timer.elapsed() << " ms)" << Qt::endl;
        return 0;
    } catch (const zelmo::gateway::DbError& error) {
        // The database error has a handler of its own so that its message can be marked as coming
        // from the database.
        err << "zelmo-seed-demo: database: " << error.message() << Qt::endl;
    } catch (const std::exception& error) {
        err << "zelmo-seed-demo: " << error.what() << Qt::endl;
    }
    // Reached after a failure of either kind. What finished steps have committed stays in place,
    // and a step with its marker set is passed over at the next run.
    return 1;
}
