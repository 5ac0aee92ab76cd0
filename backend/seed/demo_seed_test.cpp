// Runs zelmo-seed-demo twice against a local stack of its own (backend/run start in a temporary
// folder) and checks what the demo data promises.
#include "db/pg_connection.h"
#include "testing/event_loop.h"

#include "base/json.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace zelmo::seed {
namespace {

// backend/run's stack in a temporary folder, stopped at the end.
class DemoStack {
public:
    // Sets the program paths and arguments first, because the start script gets its environment
    // from here, then starts the stack and merges the settings it wrote into the same environment.
    // A failed start leaves m_started false and the environment without those settings.
    DemoStack() {
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("ZELMO_GATEWAY"), QStringLiteral(ZELMO_GATEWAY_PATH));
        m_environment.insert(QStringLiteral("ZELMO_TELEPHONY_SIM"), QStringLiteral(ZELMO_TELEPHONY_SIM_PATH));
        // Analyses stay where the seed left them while the test looks.
        m_environment.insert(QStringLiteral("ZELMO_GATEWAY_ARGS"), QStringLiteral("--analysis-step-ms 3600000"));
        m_started = runScript(QStringLiteral("start"), 180000);
        QFile env(QDir(m_state.path()).filePath(QStringLiteral("env")));
        if (m_started && env.open(QIODevice::ReadOnly)) {
            // Reads lines of the form export NAME='value' and skips others. For export
            // ZELMO_BACKEND_DB='x' the seven characters of "export " are cut off and the first
            // equals sign is found at index 16, which splits name from value. Equals signs further
            // on stay in the value, as a connection string may need.
            for (const QByteArray& line : env.readAll().split('\n')) {
                const QByteArray assignment = line.startsWith("export ") ? line.mid(7) : QByteArray();
                const qsizetype equals = assignment.indexOf('=');
                // Lines without the export prefix became an empty array and give -1 here; an
                // assignment with an empty name gives 0. Both are passed over.
                if (equals > 0) {
                    QByteArray value = assignment.mid(equals + 1);
                    // Removes one enclosing pair of single quotes. Nothing inside the value is
                    // unescaped.
                    if (value.startsWith('\'') && value.endsWith('\'')) {
                        value = value.mid(1, value.size() - 2);
                    }
                    // Replaces a variable of the same name inherited from the system, so that the
                    // seed and the stop script work on this stack.
                    m_environment.insert(QString::fromUtf8(assignment.left(equals)), QString::fromUtf8(value));
                }
            }
        }
    }
    // Runs even after a failed start, which may have left some processes behind. The body executes
    // before the members are destroyed, so the state folder still exists while the script uses it.
    ~DemoStack() { runScript(QStringLiteral("stop"), 60000); }

    // A successful script is not enough: without the database setting from the env file the tests
    // would have nothing to connect to.
    bool started() const { return m_started && !value("ZELMO_BACKEND_DB").isEmpty(); }
    // Gives an empty string for a variable that is not set.
    QString value(const char* name) const { return m_environment.value(QString::fromLatin1(name)); }

    // Runs the seed; its exit code and output.
    std::pair<int, QString> seed(const QStringList& arguments) const {
        QProcess process;
        process.setProcessEnvironment(m_environment);
        process.start(QStringLiteral(ZELMO_SEED_PATH), arguments);
        process.waitForFinished(180000);
        // A crash is reported as -1, which no normally exiting program returns on Unix, so a check
        // for 0 fails. Standard output comes first and standard error after it, not in the order
        // they were written.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
    }

private:
    // Runs one command of the stack script on the state folder and waits for it. Failures are
    // recorded with ADD_FAILURE because this runs in a constructor and a destructor and returns a
    // value, where the ASSERT macros cannot be used.
    bool runScript(const QString& command, int timeoutMs) {
        QProcess process;
        process.setProcessEnvironment(m_environment);
        // Puts both output channels into one stream, so that the failure message below shows
        // errors between the lines they belong to.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("bash"), {QStringLiteral(ZELMO_SOURCE_DIR "/backend/run"), command, m_state.path()});
        // Waiting gives false on a time-out or when bash could not be started; the exit code is
        // looked at only after the wait succeeded.
        const bool done = process.waitForFinished(timeoutMs) && process.exitCode() == 0;
        if (!done) {
            ADD_FAILURE() << "backend/run " << command.toStdString() << ": " << process.readAll().toStdString();
        }
        return done;
    }

    // The folder that holds the stack's files. It is removed with this object, after the
    // destructor has run the stop script.
    QTemporaryDir m_state;
    QProcessEnvironment m_environment;
    bool m_started = false;
};

// Shares one running stack among the tests of the suite, since starting it can take minutes, and
// gives each test its own database connection. That connection goes with the test object, hence
// before the stack is stopped.
class DemoSeedTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { stack = std::make_unique<DemoStack>(); }
    // Resetting the pointer runs the stop script now rather than during the destruction of statics
    // at program exit.
    static void TearDownTestSuite() { stack.reset(); }

    void SetUp() override {
        // A fatal failure here makes the test framework skip the test body, so nothing is run
        // against a stack that did not start.
        ASSERT_TRUE(stack->started());
        db = std::make_unique<gateway::PgConnection>(stack->value("ZELMO_BACKEND_DB").toUtf8());
        db->open();
    }

    // Returns the first column of the first row as a whole number, so it serves for sums and
    // computed values as well as counts. The query has to yield a row.
    long long count(const char* sql) { return db->exec(QString::fromUtf8(sql)).integer(0, 0); }
    // Collects the first column as a set: order and repetitions do not matter, and comparing with
    // an expected set finds both missing and unexpected values.
    std::set<QString> texts(const char* sql) {
        const gateway::PgResult result = db->exec(QString::fromUtf8(sql));
        std::set<QString> values;
        for (int i = 0; i < result.rows(); ++i) {
            values.insert(result.text(i, 0));
        }
        return values;
    }

    // Fetches a URL and parses the answer as JSON. The Authorization header is sent only when one
    // is given. A body that is not JSON gives a discarded value instead of an exception, so the
    // checks of the caller report it.
    Json get(const QString& url, const QByteArray& authorization = {}) {
        QNetworkRequest request{QUrl(url)};
        if (!authorization.isEmpty()) {
            request.setRawHeader("Authorization", authorization);
        }
        QNetworkReply* reply = m_network.get(request);
        // The reply can only finish while the event loop runs, so the wait has to process events
        // instead of blocking.
        EXPECT_TRUE(testing::pumpUntil([reply] { return reply->isFinished(); }));
        // Deletion is deferred to the event loop, so reading the body in the next line is still
        // valid.
        reply->deleteLater();
        const QByteArray body = reply->readAll();
        return Json::parse(body.begin(), body.end(), nullptr, false);
    }

    // The status a POST without a body was answered with.
    int post(const QString& url, const QByteArray& authorization) {
        QNetworkRequest request{QUrl(url)};
        request.setRawHeader("Authorization", authorization);
        QNetworkReply* reply = m_network.post(request, QByteArray());
        EXPECT_TRUE(testing::pumpUntil([reply] { return reply->isFinished(); }));
        reply->deleteLater();
        // Without an HTTP response the attribute is missing and converts to 0, which no expected
        // status equals.
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

    static inline std::unique_ptr<DemoStack> stack;
    std::unique_ptr<gateway::PgConnection> db;

private:
    QNetworkAccessManager m_network;
};

// One long test whose steps build on each other: a baseline before the first run, the checks of
// the seeded data, then a second run compared with figures kept from the first. Checks that depend
// on the state between the two runs must stay between them.
TEST_F(DemoSeedTest, FillsEveryStateOnceAndOpensFreshLiveCallsAtEachRun) {
    // Counts change log entries for the tables listed. The figure is taken before the seed and
    // compared again after the voicemail checks: filling these tables must add no entries of this
    // kind.
    const char* const fed = "select count(*) from realtime.change_log where table_name in ('call_logs', 'voicemails', "
                            "'contacts', 'contact_notes', 'dnc_list', 'sms_logs', 'booking_categories', 'lead_batches', 'leads', "
                            "'bookings', 'email_templates', 'sms_templates', 'zelmo_years', 'zelmo_months', 'zelmo_days', "
                            "'zelmo_column_defs', 'zelmo_clients', 'zelmo_row_history', 'sms_threads', 'email_logs', 'email_attachments')";
    const long long fedBefore = count(fed);
    const auto [firstCode, first] = stack->seed({QStringLiteral("--calls"), QStringLiteral("400"), QStringLiteral("--today"), QStringLiteral("60")});
    // Fatal, because the checks that follow mean nothing when the seed has failed; its output is
    // printed to show why.
    ASSERT_EQ(firstCode, 0) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("history added (400 calls)"))) << first.toStdString();
    // Packs four counts into one number so the second run can be compared at once. With 400 calls,
    // 100 recordings, 70 voicemails and 90 analyses it is 400100070090. The parts stay apart as
    // long as each of the last three is below 1000. The prefix keeps live calls out, as their ids
    // begin differently.
    const char* const totals =
        "select (select count(*) from call_logs where telnyx_call_control_id like 'v3:%') * 1000000000 "
        "+ (select count(*) from recordings) * 1000000 + (select count(*) from voicemails) * 1000 "
        "+ (select count(*) from conversation_ai_analysis)";
    const long long seeded = count(totals);

    // History: 400 ended calls before today, with the demo shares and all twelve statuses (the live
    // ones from the live step).
    EXPECT_EQ(count("select count(*) from call_logs where telnyx_call_control_id like 'v3:%' and started_at < current_date"), 400);
    // Five of the twelve are the statuses of calls under way, listed near the end of the test, so
    // this needs the live step to have run too.
    EXPECT_EQ(count("select count(distinct status) from call_logs"), 12);
    // The shares of the demo accounts are checked as minimums, so changes to the random draws do
    // not break them as long as each account keeps enough calls.
    EXPECT_GE(count("select count(*) from call_logs c join profiles p on p.id = c.user_id "
                    "where p.email = 'agent@zelmo.local' and c.telnyx_call_control_id like 'v3:%'"), 80);
    EXPECT_GE(count("select count(*) from call_logs c join profiles p on p.id = c.user_id where p.email = 'admin@zelmo.local'"), 12);
    EXPECT_GE(count("select count(*) from call_logs c join profiles p on p.id = c.user_id where p.email = 'member@zelmo.local'"), 6);
    // Eight agents of the people step and six of the administration step.
    EXPECT_EQ(count("select count(*) from profiles where role = 'agent' and email not like 'agent%@zelmo.local'"), 14);
    EXPECT_EQ(count("select count(*) from contacts where source = 'seed'"), 400);
    // Requires the confirmation to come after the submission. A booking with either time missing
    // is not counted, since a comparison with null is not true. Only one category is inactive, as
    // checked further down, so these thirteen belong to it.
    EXPECT_EQ(count("select count(*) from bookings b join booking_categories c on c.id = b.category_id "
                    "where not c.is_active and b.booking_status = 'confirmed' and b.confirmed_at > b.submitted_at"), 13);
    // A minimum, because the query does not look at the id prefix: calls of whatever kind that
    // began today count towards the 60 requested.
    EXPECT_GE(count("select count(*) from call_logs where started_at >= date_trunc('day', now())"), 60);

    // Recordings: a quarter of the calls, 30 in the bucket, some expired, and recorded calls still
    // waiting for theirs.
    EXPECT_EQ(count("select count(*) from recordings"), 100);
    // The join on bucket and object name proves that the file is really stored, where a filled
    // storage_path alone would not.
    EXPECT_EQ(count("select count(*) from recordings r join storage.objects o on o.bucket_id = 'call-recordings' "
                    "and o.name = r.storage_path"), 30);
    // Expired recordings whose audio is not in the bucket.
    EXPECT_GT(count("select count(*) from recordings where expires_at < now() and storage_path is null"), 0);
    // Calls marked as recorded that have no recording attached yet.
    EXPECT_GT(count("select count(*) from call_logs where is_recorded and recording_id is null"), 0);

    // Analyses in every state, and prepared results for the unfinished ones and some more.
    EXPECT_EQ(texts("select distinct processing_status from conversation_ai_analysis"),
              (std::set<QString>{"queued", "transcribing", "analyzing", "completed", "failed"}));
    EXPECT_EQ(texts("select distinct review_status from conversation_ai_analysis where processing_status = 'completed'"),
              (std::set<QString>{"pending", "reviewed", "corrected"}));
    // An analysis that has been reviewed or corrected must name its reviewer.
    EXPECT_EQ(count("select count(*) from conversation_ai_analysis where review_status <> 'pending' and reviewed_by is null"), 0);
    EXPECT_GT(count("select count(*) from conversation_topics"), 0);
    // Finds results prepared for recordings whose call has no analysis yet. Prepared results refer
    // to a recording and analyses to a call, so the recordings table links the two.
    EXPECT_GE(count("select count(*) from internal.prepared_analyses p where recording_id is not null and not exists "
                    "(select from conversation_ai_analysis a join recordings r on r.call_log_id = a.call_id where r.id = p.recording_id)"),
              5);

    // Voicemail: one per inbound voicemail call, every mailbox filter, audio stored with its type.
    const QString midnight = QDateTime::currentDateTime().date().startOfDay().toUTC().toString(Qt::ISODate);
    // The expected figure is computed from the calls: 85 inbound voicemail calls before today
    // would need 85 voicemails, while 300 would need 120, the cap. Midnight is taken in the test's
    // local time zone and then written in UTC.
    EXPECT_EQ(count("select count(*) from voicemails"),
              count(QStringLiteral("select least(120, count(*)) from call_logs where status = 'voicemail' and direction = 'inbound' "
                                   "and started_at < '%1'").arg(midnight).toUtf8().constData()));
    // Each condition must match at least one voicemail, so that no filter comes up empty; the
    // failing condition is printed with the failure.
    for (const char* filter : {"not is_read and not is_archived", "is_read", "callback_required", "status = 'completed'",
                               "is_archived", "transcription_confidence < 0.65", "processing_status = 'pending'"}) {
        EXPECT_GT(count(QStringLiteral("select count(*) from voicemails where %1").arg(QLatin1String(filter)).toUtf8().constData()), 0)
            << filter;
    }
    // Compares voicemails whose stored object exists with the same content type to voicemails that
    // name a path. A missing object or a differing type makes the first count smaller.
    EXPECT_EQ(count("select count(*) from voicemails v join storage.objects o on o.bucket_id = 'voicemail-audio' "
                    "and o.name = v.storage_path and o.metadata ->> 'mimetype' = v.content_type"),
              count("select count(*) from voicemails where storage_path is not null"));
    // Has to come after the seed run and before anything else that could write to these tables.
    EXPECT_EQ(count(fed), fedBefore);

    // Contacts in every state with timelines, and three lead lists over both demo agents in every outcome.
    EXPECT_EQ(texts("select distinct status from contacts"), (std::set<QString>{"new", "active", "dnc", "archived"}));
    // Matches ContactDemoPlan::kContacts. Contacts of the two other sources are left out, and one
    // with a null source would not be counted either, as the comparison is then not true.
    EXPECT_EQ(count("select count(*) from contacts where source <> 'seed' and source <> 'demo'"), 60);
    EXPECT_GT(count("select count(*) from contacts where sms_opted_out"), 0);
    // Looks at all three number columns, since a contact may be reachable on any one of them.
    EXPECT_GT(count("select count(*) from contacts where phone_primary is null and phone_mobile is null and phone_alt is null"), 0);
    EXPECT_GE(count("select count(distinct timezone) from contacts"), 4);
    EXPECT_GT(count("select count(*) from contacts where cardinality(tags) > 0"), 0);
    // Each do-not-call contact with a primary number must have that number in the list. Contacts
    // without a primary number have nothing to look up and are excluded.
    EXPECT_EQ(count("select count(*) from contacts c where c.status = 'dnc' and c.phone_primary_e164 is not null "
                    "and not exists (select from dnc_list d where d.phone_number = c.phone_primary_e164)"), 0);
    EXPECT_GT(count("select count(*) from contact_notes"), 0);
    EXPECT_GT(count("select count(*) from sms_logs"), 0);
    EXPECT_EQ(count("select count(*) from booking_categories"), 12);
    EXPECT_EQ(count("select count(*) from booking_categories where not is_active"), 1);

    // Bookings of the agent and the admin in every stage, each history ending in the booking's stage;
    // an edit request, channels sent and failed.
    EXPECT_EQ(count("select count(distinct b.booking_status) from bookings b join profiles p on p.id = b.agent_id "
                    "where p.email = 'agent@zelmo.local'"), 7);
    EXPECT_GT(count("select count(*) from bookings b join profiles p on p.id = b.agent_id where p.email = 'admin@zelmo.local'"), 0);
    // Compares each booking with its newest history entry. The newest is found by time, so the
    // steps of one booking need increasing created_at values; two equal times would leave the
    // choice to the database.
    EXPECT_EQ(count("select count(*) from bookings b where b.booking_status <> (select h.to_status from booking_status_history h "
                    "where h.booking_id = b.id order by h.created_at desc limit 1)"), 0);
    EXPECT_EQ(count("select count(*) from bookings where edit_requested"), 1);
    EXPECT_GT(count("select count(*) from bookings where booking_status = 'returned' and return_note is not null"), 0);
    EXPECT_GT(count("select count(*) from bookings where booking_status = 'rejected' and rejection_reason is not null"), 0);
    // Looks at confirmed bookings whose two channels ended differently and joins the pair into one
    // text, such as sent/failed for an e-mail that went out and a text message that did not.
    EXPECT_EQ(texts("select distinct email_status || '/' || sms_status from bookings where booking_status = 'confirmed' "
                    "and email_status <> sms_status"), (std::set<QString>{"sent/failed", "failed/not_sent"}));
    // Holds for bookings of all agents and stages, not just those of the demo accounts.
    EXPECT_EQ(count("select count(*) from bookings where number_e164 is null"), 0);

    // Templates in each state: e-mail ready (with two stored attachments), incomplete, inactive and a
    // category without; six SMS templates, two of them confirmations, one inactive, one promotional
    // without opt-out words.
    EXPECT_EQ(texts("select case when not is_active then 'inactive' when btrim(body_html) = '' then 'incomplete' "
                    "else (select count(*) from email_attachments a where a.template_id = t.id)::text end from email_templates t"),
              (std::set<QString>{"2", "incomplete", "inactive"}));
    // Nine of the twelve categories have no template, which leaves three that do.
    EXPECT_EQ(count("select count(*) from booking_categories c where not exists (select from email_templates t where t.category_id = c.id)"), 9);
    // Both attachments must exist as stored objects under the path their row names.
    EXPECT_EQ(count("select count(*) from email_attachments a join storage.objects o on o.bucket_id = 'email-attachments' "
                    "and o.name = a.file_path"), 2);
    EXPECT_EQ(count("select count(*) from sms_templates"), 6);
    EXPECT_EQ(count("select count(*) from sms_templates where booking_category_id is not null and is_active"), 2);
    EXPECT_EQ(count("select count(*) from sms_templates where not is_active"), 1);
    // The body is put in upper case first, so a "stop" in any spelling counts as opt-out words.
    EXPECT_EQ(count("select count(*) from sms_templates where category = 'promotional' and is_active and upper(body) not like '%STOP%'"), 1);

    // Conversations on the three lines with unread messages, one opted out and one on the do-not-call
    // list; messages in every state, long, Unicode, scheduled ahead and costed; the e-mail log.
    EXPECT_EQ(count("select count(*) from phone_numbers where status = 'active' and supports_sms"), 3);
    EXPECT_EQ(count("select count(*) from sms_threads"), 8);
    // Together with the three active lines above, this shows that conversations are spread over as
    // many numbers as can send text messages.
    EXPECT_EQ(count("select count(distinct our_number) from sms_threads"), 3);
    // A sum over the threads rather than a number of threads: the eight conversations hold twelve
    // unread messages in total.
    EXPECT_EQ(count("select sum(unread_count) from sms_threads"), 12);
    EXPECT_EQ(count("select count(*) from sms_threads t join contacts c on c.id = t.contact_id where c.sms_opted_out"), 1);
    EXPECT_EQ(count("select count(*) from sms_threads t join contacts c on c.id = t.contact_id where c.is_dnc"), 1);
    EXPECT_GE(count("select count(*) from sms_logs where thread_id is not null"), 55);
    EXPECT_EQ(count("select count(distinct status) from sms_logs where thread_id is not null"), 7);
    // A message of three segments stands for the long ones.
    EXPECT_GT(count("select count(*) from sms_logs where segments = 3"), 0);
    // Matches a body with any character outside the ASCII range. The doubled backslashes reach the
    // database as single ones, where the regular expression reads them as character codes.
    EXPECT_GT(count("select count(*) from sms_logs where body ~ '[^\\x01-\\x7f]'"), 0);
    // Both have to lie in the future when the query runs, so their times must leave room for the
    // seed and the checks before this one.
    EXPECT_EQ(count("select count(*) from sms_logs where status = 'scheduled' and scheduled_for > now()"), 2);
    EXPECT_EQ(count("select count(*) from sms_logs where status in ('delivery_failed', 'rejected') and error_message is null"), 0);
    EXPECT_GT(count("select count(*) from sms_logs where cost > 0"), 0);
    // The time kept on a thread must equal that of its newest message. Scheduled messages are
    // excluded because their row exists before they are sent.
    EXPECT_EQ(count("select count(*) from sms_threads t where t.last_message_at <> "
                    "(select max(created_at) from sms_logs l where l.thread_id = t.id and l.status <> 'scheduled')"), 0);
    EXPECT_EQ(count("select count(*) from email_logs"), 10);
    EXPECT_EQ(texts("select distinct status from email_logs"), (std::set<QString>{"sent", "failed"}));
    EXPECT_EQ(count("select count(*) from lead_batches"), 3);
    // Leads without a member are those of the three lists. The demo member's private leads are
    // counted separately below, and 450 plus those 3 gives the 453 expected after the second run.
    EXPECT_EQ(count("select count(*) from leads where member_id is null"), 450);
    EXPECT_EQ(count("select count(distinct call_status) from leads"), 7);
    EXPECT_EQ(texts("select distinct p.email from leads l join profiles p on p.id = l.assigned_agent_id"),
              (std::set<QString>{"agent@zelmo.local", "agent2@zelmo.local"}));
    // With the next check this requires both overdue and upcoming callbacks among the leads.
    EXPECT_GT(count("select count(*) from leads where call_status = 'callback' and callback_at < now()"), 0);
    EXPECT_GT(count("select count(*) from leads where call_status = 'callback' and callback_at > now()"), 0);
    EXPECT_GT(count("select count(*) from leads where notes is not null"), 0);
    // Compares the beginning of the text instead of asking for a key, because the position
    // matters: "Zip code" must come first.
    EXPECT_TRUE(db->exec(QStringLiteral("select extra_data::text from leads l join lead_batches b on b.id = l.batch_id "
                                        "where b.name = 'Spring Home Expo 2026' limit 1"))
                    .text(0, 0)
                    .startsWith(QStringLiteral("{\"Zip code\"")));

    // The client sheet: two years, three months, 60 rows with colours, highlights, spacers, extra
    // columns and history; the history lists each step of a row in its own order.
    EXPECT_EQ(count("select count(*) from zelmo_years"), 2);
    EXPECT_EQ(count("select count(*) from zelmo_months"), 3);
    EXPECT_EQ(count("select count(*) from zelmo_clients"), 60);
    // Columns that are not system columns are the extra ones added to the sheet.
    EXPECT_EQ(count("select count(*) from zelmo_column_defs where not is_system"), 2);
    EXPECT_EQ(count("select count(distinct data_type) from zelmo_column_defs"), 7);
    EXPECT_GT(count("select count(*) from zelmo_clients where is_spacer"), 0);
    EXPECT_GT(count("select count(*) from zelmo_clients where cell_highlights <> '{}'"), 0);
    EXPECT_GE(count("select count(distinct row_color) from zelmo_clients"), 5);
    // The ? operator tests whether the key is present, whatever its value.
    EXPECT_GT(count("select count(*) from zelmo_clients where extra_data ? 'deposit'"), 0);
    // Spacer rows are set aside, so this finds real client rows without a usable number.
    EXPECT_GT(count("select count(*) from zelmo_clients where not is_spacer and primary_number_e164 is null"), 0);
    EXPECT_GT(count("select count(*) from zelmo_row_history"), 0);
    // Counts days that hold at least one client row; days without rows may exist besides these
    // ten.
    EXPECT_EQ(count("select count(*) from zelmo_days d where exists (select from zelmo_clients c where c.day_id = d.id)"), 10);
    // The pattern requires tour_time to be the first key and row_color to come after it, the order
    // of the steps. A jsonb column would lose this: both keys have nine characters, and it would
    // then sort row_color first.
    EXPECT_TRUE(db->exec(QStringLiteral("select changes::text from zelmo_row_history where changes::text like '{\"tour_time\"%row_color%' "
                                        "limit 1"))
                    .rows() == 1);

    // Reports: bookings in all twelve categories, every stage, across the ninety days.
    EXPECT_EQ(count("select count(distinct category_id) from bookings"), 12);
    // Looks only at bookings older than thirty days, so each of the seven stages must occur in the
    // past part of the reports and not just among recent bookings.
    EXPECT_EQ(count("select count(distinct booking_status) from bookings where created_at < now() - interval '30 days'"), 7);
    EXPECT_GT(count("select count(*) from bookings where created_at < now() - interval '80 days'"), 0);

    // Administration: eight accounts made through the account procedures (each leaving its entry),
    // two deactivated, one deleted and barred from signing in, none with an invented credential.
    // (The membership step makes three more members the same way.)
    const char* const made = "from profiles p join audit_logs a on a.entity_id = p.id::text and a.action = 'create_user' "
                             "and p.email not in ('ines.moreau@zelmo.local', 'jonah.park@zelmo.local', 'keiko.sato@zelmo.local') ";
    // The shared clause ends inside the join condition, so a query can add a join or a where to
    // it. The eight split into five active, two deactivated and one deleted, as the next checks
    // show. An account with two create_user entries would be counted twice.
    EXPECT_EQ(count(QStringLiteral("select count(*) %1").arg(QLatin1String(made)).toUtf8().constData()), 8);
    EXPECT_EQ(count(QStringLiteral("select count(*) %1 where not p.is_active and p.deleted_at is null").arg(QLatin1String(made)).toUtf8().constData()), 2);
    // The deletion must reach the sign-in table as well, where a ban without end keeps the account
    // out.
    EXPECT_EQ(count(QStringLiteral("select count(*) %1 join auth.users u on u.id = p.id where p.deleted_at is not null "
                                   "and u.banned_until = 'infinity'").arg(QLatin1String(made)).toUtf8().constData()), 1);
    // The five still active hold softphone credentials from the provider (checked below); the others none.
    EXPECT_EQ(count(QStringLiteral("select count(*) %1 where p.is_active and p.deleted_at is null and p.sip_username is not null "
                                   "and p.telnyx_credential_id not like 'cred-%'").arg(QLatin1String(made)).toUtf8().constData()), 5);
    // Deactivated and deleted accounts must not keep a credential.
    EXPECT_EQ(count(QStringLiteral("select count(*) %1 where (not p.is_active or p.deleted_at is not null) "
                                   "and p.telnyx_credential_id is not null").arg(QLatin1String(made)).toUtf8().constData()), 0);
    // Nine pending callbacks for the demo agent, two overdue, one without a contact.
    const char* const due = "from callbacks c join profiles p on p.id = c.user_id where p.email = 'agent@zelmo.local' and c.status = 'pending' ";
    // This shared clause already contains a where, so the conditions added below begin with "and".
    EXPECT_EQ(count(QStringLiteral("select count(*) %1").arg(QLatin1String(due)).toUtf8().constData()), 9);
    EXPECT_EQ(count(QStringLiteral("select count(*) %1 and c.scheduled_for < now()").arg(QLatin1String(due)).toUtf8().constData()), 2);
    EXPECT_GE(count(QStringLiteral("select count(*) %1 and c.contact_id is null").arg(QLatin1String(due)).toUtf8().constData()), 1);
    // The audit log covers the eleven areas, with sensitive and system entries, an edit that changed
    // nothing, and no password anywhere.
    EXPECT_TRUE(first.contains(QStringLiteral("40 audit entries)"))) << first.toStdString();
    // The type list in the query limits the count, so other entity types do not disturb it;
    // reaching eleven means each of those listed occurs.
    EXPECT_EQ(count("select count(distinct entity_type) from audit_logs where entity_type in ('booking', 'user', 'phone_number', "
                    "'recording', 'call', 'sms', 'attendance', 'email', 'settings', 'lead', 'contact')"), 11);
    // Entries without a user are those of the system.
    EXPECT_GT(count("select count(*) from audit_logs where user_id is null"), 0);
    // Entries with null values do not match, as null does not equal null in SQL; this needs a
    // recorded edit with identical values on both sides.
    EXPECT_GT(count("select count(*) from audit_logs where old_value = new_value"), 0);
    EXPECT_GT(count("select count(*) from audit_logs where action in ('play_recording', 'barge_call', 'buy_number', 'bulk_sms')"), 0);
    // concat() treats null as empty, so an entry with just one of the two values is still
    // searched. Joining them with || would give null and hide it.
    EXPECT_EQ(count("select count(*) from audit_logs where concat(old_value::text, new_value::text) ilike '%password%'"), 0);

    // Membership: three plans (one retired); five members with subscriptions and twenty bills in every
    // status; the demo member's three payments recorded by the gateway with their proofs stored, one
    // approved, one rejected and one awaiting review; the GCash account; the demo member's private leads.
    EXPECT_EQ(texts("select name || ':' || is_active from subscription_plans"),
              (std::set<QString>{"Starter:true", "Professional:true", "Founders 2023:false"}));
    // Counts members, not subscriptions, since one member may have several over time.
    EXPECT_EQ(count("select count(distinct member_id) from member_subscriptions s join profiles p on p.id = s.member_id "
                    "where p.role = 'member' and p.is_active"), 5);
    // The membership step makes three of these, so the fourth is one of the eight accounts counted
    // above.
    EXPECT_EQ(count("select count(*) from profiles p join audit_logs a on a.entity_id = p.id::text and a.action = 'create_user' "
                    "where p.role = 'member'"), 4);
    EXPECT_EQ(texts("select distinct status from member_subscriptions"), (std::set<QString>{"active", "payment_due", "suspended", "cancelled"}));
    // A bill counts only if it belongs to the member of its subscription and its amount equals the
    // subscription price. A mismatch in either brings the number below 20.
    EXPECT_EQ(count("select count(*) from member_bills b join member_subscriptions s on s.id = b.subscription_id "
                    "where b.member_id = s.member_id and b.amount = s.price"), 20);
    EXPECT_EQ(texts("select distinct status from member_bills"), (std::set<QString>{"unpaid", "overdue", "rejected", "paid", "cancelled"}));
    // The inner joins drop a payment that lacks a bill or a stored proof, so the checks on this
    // clause also prove that the proofs exist.
    const char* const paid = "from bill_payment_submissions s join member_bills b on b.id = s.bill_id "
                             "join profiles p on p.id = s.member_id and p.email = 'member@zelmo.local' "
                             "join storage.objects o on o.bucket_id = 'payment-proofs' and o.name = s.proof_path ";
    // Pairs the state of a payment with that of its bill: approval marks the bill paid, rejection
    // marks it rejected, and a payment awaiting review leaves it unpaid.
    EXPECT_EQ(texts(QStringLiteral("select s.status || '/' || b.status %1").arg(QLatin1String(paid)).toUtf8().constData()),
              (std::set<QString>{"approved/paid", "rejected/rejected", "submitted/unpaid"}));
    // Counts payments where "has no reviewer" and "awaits review" disagree, such as an approved
    // one without a reviewer or a submitted one that already has one.
    EXPECT_EQ(count(QStringLiteral("select count(*) %1 where s.reviewed_by is null <> (s.status = 'submitted')").arg(QLatin1String(paid)).toUtf8().constData()), 0);
    EXPECT_EQ(count("select count(*) from payment_settings where payment_method = 'gcash' and is_active and account_number is not null"), 1);
    // The contact behind each lead must belong to the same member as the lead.
    EXPECT_EQ(count("select count(*) from leads l join contacts c on c.id = l.contact_id and c.member_id = l.member_id "
                    "join profiles p on p.id = l.member_id where p.email = 'member@zelmo.local'"), 3);

    // Workforce: twelve staff who cannot sign in with sessions closed, auto-closed and corrected (open
    // ones only once the company's day has begun);
    // twelve semi-monthly runs in every status, each with an item for every demo account; the super
    // admin's payroll passcode in the accounts file, which only its owner may read.
    EXPECT_EQ(count("select count(distinct user_id) from attendance"), 12);
    // Only the two closed statuses are looked at, because whether open sessions exist depends on
    // the time of day the test runs.
    EXPECT_EQ(count("select count(distinct status) from attendance where status in ('completed', 'auto_closed')"), 2);
    EXPECT_GT(count("select count(*) from attendance where correction_reason is not null"), 0);
    // Semi-monthly periods begin on the 1st or the 16th, so twelve of them span six months.
    EXPECT_EQ(count("select count(*) from pay_periods where extract(day from period_start) in (1, 16)"), 12);
    EXPECT_EQ(texts("select distinct status from payroll_runs"), (std::set<QString>{"draft", "approved", "paid", "locked"}));
    // Counts the runs that do not have exactly eight items, so one short or doubled item list is
    // enough to fail.
    EXPECT_EQ(count("select count(*) from payroll_runs r where (select count(*) from payroll_items i where i.run_id = r.id) <> 8"), 0);
    // Members are customers of a plan, not staff, and get no payroll items.
    EXPECT_EQ(count("select count(*) from payroll_items i join profiles p on p.id = i.user_id where p.role = 'member'"), 0);
    QFile accounts(stack->value("ZELMO_BACKEND_ACCOUNTS"));
    // Qt reports the current user's rights in addition to the owner's, so those flags are masked
    // out. What remains must be exactly reading and writing by the owner; a single right for group
    // or others fails the check.
    EXPECT_EQ(accounts.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(accounts.open(QIODevice::ReadOnly));
    const QByteArray listed = accounts.readAll();
    bool passcodeKept = false;
    for (const Json& account : Json::parse(listed.begin(), listed.end(), nullptr, false)) {
        // A missing field reads as an empty string, so accounts without a passcode are passed
        // over. One super admin with at least six characters is enough.
        passcodeKept = passcodeKept || (account.value("role", std::string()) == "super_admin" &&
                                        account.value("payroll_passcode", std::string()).size() >= 6);
    }
    EXPECT_TRUE(passcodeKept);

    // The provider holds the recordings the database names, with the same length.
    const QString secret = QDir(stack->value("ZELMO_SECRETS_DIR")).filePath(QStringLiteral("TELNYX_API_KEY"));
    QFile keyFile(secret);
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    // Takes one recording that is not in the bucket, so its audio has to come from the provider.
    const gateway::PgResult fetched = db->exec(QStringLiteral(
        "select provider_recording_id, duration_seconds from recordings where storage_path is null limit 1"));
    // Trimming removes surrounding whitespace such as a final line break, which must not end up in
    // the request header.
    const QByteArray key = keyFile.readAll().trimmed();
    const Json recording = get(stack->value("ZELMO_PROVIDER_URL") + QStringLiteral("/v2/recordings/") + fetched.text(0, 0), "Bearer " + key);
    // The database keeps seconds and the provider milliseconds: 95 in the row must be 95000 here.
    EXPECT_EQ(recording["data"]["duration_millis"], fetched.integer(0, 1) * 1000);
    // and the credentials it made: each one mints a login token.
    for (const QString& credential : texts(QStringLiteral("select p.telnyx_credential_id %1 where p.telnyx_credential_id is not null")
                                               .arg(QLatin1String(made))
                                               .toUtf8()
                                               .constData())) {
        // Status 201 means the token was created, which shows that the provider knows the
        // credential the database names.
        EXPECT_EQ(post(stack->value("ZELMO_PROVIDER_URL") + QStringLiteral("/v2/telephony_credentials/%1/token").arg(credential),
                       "Bearer " + key),
                  201)
            << credential.toStdString();
    }

    // A second run adds no history; it replaces the live calls and the stand-in knows the new ones.
    const auto [secondCode, second] = stack->seed({QStringLiteral("--calls"), QStringLiteral("400"), QStringLiteral("--today"), QStringLiteral("60")});
    ASSERT_EQ(secondCode, 0) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("history already there; 8 live calls closed, 8 opened"))) << second.toStdString();
    // The packed number must be identical, so calls of the history, recordings, voicemails and
    // analyses have neither grown nor shrunk.
    EXPECT_EQ(count(totals), seeded);
    EXPECT_TRUE(second.contains(QStringLiteral("contacts and leads already there"))) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("messaging already there"))) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("report bookings already there; administration already there"))) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("0 softphone credentials provisioned; membership already there, 0 payments recorded")))
        << second.toStdString();
    // Two counts in one number: 20 bills times 100 plus 3 payments gives 2003.
    EXPECT_EQ(count("select count(*) from member_bills") * 100 + count("select count(*) from bill_payment_submissions"), 2003);
    // The 450 leads of the lists and the 3 private ones, unchanged.
    EXPECT_EQ(count("select count(*) from leads"), 453);
    // The demo's analyses under way stay so: held a day ahead of this run, out of the worker's reach.
    EXPECT_EQ(texts("select distinct processing_status from conversation_ai_analysis where processing_status not in ('completed', 'failed')"),
              (std::set<QString>{"queued", "transcribing", "analyzing"}));
    // Each unfinished analysis must carry a time at least 23 hours ahead. One hour less than the
    // full day allows for the time that passes between the seed writing it and this query.
    EXPECT_EQ(count("select count(*) from conversation_ai_analysis where processing_status in ('queued', 'transcribing', 'analyzing') "
                    "and updated_at < now() + interval '23 hours'"),
              0);
    // The status condition leaves out the live calls of the first run, which the second one closed
    // but which keep their id prefix.
    const char* const live = "from call_logs where telnyx_call_control_id like 'demo-live-%' "
                             "and status in ('initiating', 'ringing', 'answered', 'on_hold', 'transferring')";
    EXPECT_EQ(count(QStringLiteral("select count(*) %1").arg(QLatin1String(live)).toUtf8().constData()), 8);
    // The eight calls must cover all five statuses, so some statuses occur more than once.
    EXPECT_EQ(texts(QStringLiteral("select distinct status %1").arg(QLatin1String(live)).toUtf8().constData()),
              (std::set<QString>{"initiating", "ringing", "answered", "on_hold", "transferring"}));
    EXPECT_EQ(count(QStringLiteral("select count(*) %1 and is_recorded").arg(QLatin1String(live)).toUtf8().constData()), 2);
    // One live call has no user assigned.
    EXPECT_EQ(count(QStringLiteral("select count(*) %1 and user_id is null").arg(QLatin1String(live)).toUtf8().constData()), 1);
    std::set<QString> known;
    // Asks the simulator for the calls it holds; this request goes without an Authorization
    // header.
    for (const Json& call : get(stack->value("ZELMO_TELEPHONY_CONTROL_URL") + QStringLiteral("/demo_calls"))) {
        known.insert(QString::fromStdString(call["call_control_id"].get<std::string>()));
    }
    // Checks one direction only: each live call in the database must be known to the simulator,
    // while further calls on its side are no failure.
    for (const QString& id : texts(QStringLiteral("select telnyx_call_control_id %1").arg(QLatin1String(live)).toUtf8().constData())) {
        EXPECT_TRUE(known.contains(id)) << id.toStdString();
    }
}

}  // namespace
}  // namespace zelmo::seed
