/*
 * Exercises the lead repository against a real backend, signed in as freshly made agents and
 * admins, because what a read returns depends on who asks. Calls go through each user's own
 * Supabase client, while direct SQL prepares rows and checks what was stored. The fixture notes
 * the batch ids and phone numbers a test creates, and TearDown deletes by those lists. The import
 * test sends one sheet twice, first through the chunk procedure and then through a transport that
 * reports the procedure missing, and later checks rely on that order. The last test drives the
 * monitored users provider in a container with the client and profile overridden.
 */
#include "supabase_testing/backend_database.h"
#include "supabase_testing/backend_test.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include "core/errors/app_failure.h"
#include "features/attendance/application/monitored_users_provider.h"
#include "features/auth/application/session_controller.h"
#include "features/leads/data/lead_repository.h"
#include "shared/providers/supabase_client_provider.h"
#include "state/override.h"
#include "state/provider_container.h"
#include "supabase/memory_session_store.h"
#include "supabase/network_transport.h"

#include <QMap>
#include <QRandomGenerator>

using namespace zelmo;
using zelmo::testing::await;
using zelmo::testing::BackendDatabase;
using zelmo::testing::pumpUntil;

namespace {

// The real network, except that the chunk procedure is missing: what an older backend answers.
class WithoutChunkProcedure final : public supabase::HttpTransport {
public:
    // The request is matched by the end of its path, whatever the host. Everything else, sign-in
    // included, goes on to the real network, so the import differs only in how its rows are sent.
    QCoro::Task<supabase::HttpResponse> send(supabase::HttpRequest request) override {
        if (request.url.path().endsWith(QLatin1String("/rpc/import_lead_rows"))) {
            supabase::HttpResponse missing;
            missing.status = 404;
            missing.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
            // PGRST202 is the code PostgREST gives for a function it cannot find. The import has
            // to take this answer as a cue to go row by row, not as a failure.
            missing.body = R"({"code":"PGRST202","message":"Could not find the function public.import_lead_rows"})";
            co_return missing;
        }
        QCoro::Task<supabase::HttpResponse> sending = m_network.send(std::move(request));
        co_return co_await std::move(sending);
    }

private:
    supabase::NetworkTransport m_network{Clock::system()};
};

QStringList namesOf(const std::vector<Lead>& leads) {
    QStringList names;
    for (const Lead& lead : leads) {
        names.append(lead.contactName.value_or(QStringLiteral("<none>")));
    }
    return names;
}

class LeadRepositoryBackendTest : public zelmo::testing::BackendTest {
protected:
    // Owns the client. Repositories are built from client.get(), so a User must outlive the
    // repositories made from it.
    struct User {
        std::unique_ptr<supabase::SupabaseClient> client;
        QString id;
    };

    // GoogleTest also runs this after a failed assertion, so a test that stops early still has its
    // recorded rows removed. A test that creates rows outside import() and number() must delete
    // them itself.
    void TearDown() override {
        if (!m_batchIds.isEmpty()) {
            BackendDatabase::query("delete from public.lead_batches where id = any($1::uuid[])", {array(m_batchIds)});
        }
        if (!m_numbers.isEmpty()) {
            BackendDatabase::query("delete from public.contacts where phone_primary_e164 = any($1::text[])",
                                   {array(m_numbers)});
            BackendDatabase::query("delete from public.dnc_list where phone_number = any($1::text[])", {array(m_numbers)});
        }
    }

    // Builds a PostgreSQL array literal such as {a,b}. Items are not quoted, so they must be free
    // of commas, braces and quotes, as UUIDs and E.164 numbers are.
    static QString array(const QStringList& items) { return QStringLiteral("{%1}").arg(items.join(QLatin1Char(','))); }

    // Creates the account in the database and then signs in through the client, as the app would.
    // Each user gets a separate in-memory session store, so several can be signed in at once
    // without replacing each other's session.
    User freshUser(const QString& name, const QString& role, std::shared_ptr<supabase::HttpTransport> transport = nullptr) {
        const QString password = QStringLiteral("pw-") + uniqueTag();
        const QString email = BackendDatabase::createAccount(password, name, role);
        supabase::ClientOptions options;
        options.sessionStore = std::make_shared<supabase::MemorySessionStore>();
        options.transport = std::move(transport);
        User user{std::make_unique<supabase::SupabaseClient>(QUrl(m_url), m_key, options), {}};
        user.id = await(user.client->auth().signInWithPassword(email, password)).userId();
        return user;
    }

    // A US number of this run, typed the way people type it; its E.164 form is remembered for clean-up.
    QString number() {
        // The upper bound is exclusive, so this is a seven-digit number starting with 2 to 9. For
        // 5550123 the stored form is +13475550123 and the returned one "(347) 555-0123": 5550123 /
        // 10000 is 555, and the remainder 123 is padded to 0123.
        const quint32 local = QRandomGenerator::global()->bounded(2000000u, 9999999u);
        const QString e164 = QStringLiteral("+1347%1").arg(local);
        m_numbers.append(e164);
        return QStringLiteral("(347) %1-%2").arg(local / 10000, 3, 10, QLatin1Char('0')).arg(local % 10000, 4, 10, QLatin1Char('0'));
    }
    // The index counts calls to number() within the test, not rows of the sheet.
    QString e164(int index) const { return m_numbers.at(index); }

    // Takes the rows by value, so a caller can pass the same sheet again. The wait is raised to 60
    // seconds, since the row-by-row way needs many requests.
    LeadImportResult import(const LeadRepository& repository, const QString& name, const std::vector<QString>& agents,
                            std::vector<LeadImportRow> rows) {
        const LeadImportResult result =
            await(repository.import(agents, name, std::nullopt, {{QStringLiteral("phone"), 0}},
                                    QStringLiteral("fixture.csv"), std::move(rows)),
                  60000);
        // Noted as soon as the import returns, before the test checks anything, so clean-up finds
        // the batch even if a check then fails.
        m_batchIds.append(result.batchId);
        return result;
    }

    // contact → agent of the batch's leads
    static QMap<QString, QString> assignments(const QString& batchId) {
        QMap<QString, QString> agents;
        // Keyed by contact and not by lead, because two imports of one sheet create different
        // leads. Equal maps therefore also mean that the second import reused the contacts of the
        // first.
        for (const QStringList& row : BackendDatabase::query(
                 "select contact_id, assigned_agent_id from public.leads where batch_id = $1::uuid", {batchId})) {
            agents[row[0]] = row[1];
        }
        return agents;
    }

    static LeadImportRow row(std::optional<QString> phone, const QString& name, std::optional<QString> email = {}) {
        LeadImportRow row;
        row.phone = std::move(phone);
        row.fullName = name;
        row.email = std::move(email);
        return row;
    }

    QStringList m_batchIds;
    QStringList m_numbers;
};

// One fixture through the chunk procedure and again row by row: the same answers and agents; then
// every read of what it made, hostile searches included.
TEST_F(LeadRepositoryBackendTest, ImportBothWaysAndReadBack) {
    // Leads are dealt in the order the agents are passed, Ann before Ben. Ivy gets none and serves
    // to show an empty list later.
    const User a = freshUser(QStringLiteral("Ann Importee"), QStringLiteral("agent"));
    const User b = freshUser(QStringLiteral("Ben Importee"), QStringLiteral("agent"));
    const User idle = freshUser(QStringLiteral("Ivy Idle"), QStringLiteral("agent"));
    const User admin = freshUser(QStringLiteral("Ada Importer"), QStringLiteral("admin"));
    const User oldBackendAdmin =
        freshUser(QStringLiteral("Olly Importer"), QStringLiteral("admin"), std::make_shared<WithoutChunkProcedure>());
    // Added to the names so that they can be told from those of other runs in the same database.
    const QString tag = uniqueTag();

    std::vector<LeadImportRow> rows;
    // These characters mean something in a PostgREST filter or a LIKE pattern, so a missed escape
    // would show in the searches further down.
    const char* const hostile[] = {"Hostile a,b) or(x", "Quote \"Q\" O'Neil", "Back\\slash", "Pct 100% _under*",
                                   "Dots.and:colons"};
    for (const char* name : hostile) {
        rows.push_back(row(number(), QString::fromUtf8(name) + QLatin1Char(' ') + tag));
    }
    rows[0].extraData = LeadImportRow::ExtraData{{QStringLiteral("Zip"), QStringLiteral("10001")},
                                                 {QStringLiteral("Budget"), QStringLiteral("5k")}};
    // Written as E.164, while the first row has the typed form, so the repeat is found only if
    // numbers are compared after normalising.
    rows.push_back(row(e164(0), QStringLiteral("Again ") + tag));  // the first number once more
    // The sixth call to number(), hence e164(5) below. The number has to be on the list before the
    // import runs.
    const QString onDnc = number();
    BackendDatabase::query("insert into public.dnc_list (phone_number, reason, source) values ($1, 'test', 'test')",
                           {e164(5)});
    rows.push_back(row(onDnc, QStringLiteral("Blocked ") + tag));
    rows.push_back(row(QStringLiteral("555-12"), QStringLiteral("Short ") + tag));
    rows.push_back(row(std::nullopt, QStringLiteral("Phoneless ") + tag));
    const QString plain = number();
    rows.push_back(row(plain, QStringLiteral("Plain ") + tag, QStringLiteral("plain@example.com")));
    // One character over the limit of 500, with a good phone number so that the name is the sole
    // reason for refusal.
    rows.push_back(row(number(), QString(501, QLatin1Char('x'))));
    rows.push_back(row(number(), QStringLiteral("Zed ") + tag));

    // The spaces in front of the batch name are deliberate: it is stored trimmed. This import must
    // stay first, because later checks expect the row-by-row batch to be the newer one.
    const LeadImportResult viaChunks = import(LeadRepository(admin.client.get()), QStringLiteral("  Chunked ") + tag,
                                              {a.id, b.id}, rows);
    const LeadImportResult rowByRow = import(LeadRepository(oldBackendAdmin.client.get()),
                                             QStringLiteral("Row by row ") + tag, {a.id, b.id}, rows);

    // Row numbers are those of the spreadsheet, where the first entry is row 2, below the heading.
    // "555-12" is the eighth entry, so it is reported as row 9.
    const std::vector<LeadImportResult::RowError> errors = {
        {9, QStringLiteral("Phone \"555-12\" is not dialable")},
        {10, QStringLiteral("No phone number")},
        {12, QStringLiteral("That name is longer than 500 characters.")},
    };
    // The twelve rows split into 7 imported, 1 duplicate, 1 on the do-not-call list and 3 errors.
    // The second import also counts one duplicate, so a number already known from an earlier batch
    // does not count, just a repeat within the sheet.
    for (const LeadImportResult* result : {&viaChunks, &rowByRow}) {
        EXPECT_EQ(result->imported, 7);
        EXPECT_EQ(result->duplicates, 1);
        EXPECT_EQ(result->dnc, 1);
        EXPECT_EQ(result->errors, errors);
        EXPECT_FALSE(result->batchUpdateFailure);
    }
    const QMap<QString, QString> chunked = assignments(viaChunks.batchId);
    EXPECT_EQ(chunked, assignments(rowByRow.batchId)) << "the same contacts with the same agents";
    const QList<QStringList> stored = BackendDatabase::query(
        "select name, total_rows, imported_rows, skipped_rows, error_rows, errors::text, column_mapping::text, "
        "uploaded_by from public.lead_batches where id = $1::uuid",
        {viaChunks.batchId});
    ASSERT_EQ(stored.size(), 1);
    // Query results arrive as text, hence the quoted numbers. The 2 skipped rows are the duplicate
    // and the do-not-call one together.
    EXPECT_EQ(stored[0].mid(0, 5), QStringList({QStringLiteral("Chunked ") + tag, "12", "7", "2", "3"}));
    // Parsed before comparing, so the spacing PostgreSQL uses when it prints JSON does not matter.
    EXPECT_EQ(Json::parse(stored[0][5].toStdString()),
              Json::parse(R"([{"row":9,"reason":"Phone \"555-12\" is not dialable"},{"row":10,"reason":"No phone number"},)"
                          R"({"row":12,"reason":"That name is longer than 500 characters."}])"));
    EXPECT_EQ(Json::parse(stored[0][6].toStdString()), Json({{"phone", 0}}));
    EXPECT_EQ(stored[0][7], admin.id);

    // Reads, as the admin, of the chunked batch: newest first, so the sheet's last import comes first.
    const LeadRepository repository(admin.client.get());
    const std::vector<Lead> leads = await(repository.leads(std::nullopt, viaChunks.batchId));
    ASSERT_EQ(leads.size(), 7U);
    // Shows that refused rows take no turn in the dealing. Dots goes to Ann, the four rows after
    // it are not imported, and Plain goes to Ben. The overlong name then fails, and Zed still goes
    // to Ann; had that row used up a turn, Zed would be Ben's.
    QMap<QString, QString> agentsByName;
    for (const Lead& lead : leads) {
        // The first word is enough to tell the seven names apart and leaves out the tag, which
        // changes with each run.
        agentsByName[lead.contactName.value_or(QString()).section(QLatin1Char(' '), 0, 0)] = *lead.agentName;
        EXPECT_EQ(lead.batchName, QStringLiteral("Chunked ") + tag);
        EXPECT_EQ(lead.callStatus, LeadCallStatus::newLead);
    }
    // imported in sheet order: Hostile A, Quote B, Back A, Pct B, Dots A, Plain B, Zed A
    EXPECT_EQ(agentsByName, (QMap<QString, QString>{{"Hostile", "Ann Importee"}, {"Quote", "Ben Importee"},
                                                    {"Back\\slash", "Ann Importee"}, {"Pct", "Ben Importee"},
                                                    {"Dots.and:colons", "Ann Importee"}, {"Plain", "Ben Importee"},
                                                    {"Zed", "Ann Importee"}}));
    const auto hostileLead = std::find_if(leads.begin(), leads.end(), [&](const Lead& lead) {
        return lead.contactName == QStringLiteral("Hostile a,b) or(x ") + tag;
    });
    ASSERT_NE(hostileLead, leads.end());
    // Zip before Budget is the order given in the sheet, so the order has to survive being stored
    // and read back.
    EXPECT_EQ(hostileLead->extraData.dump(), R"({"Zip":"10001","Budget":"5k"})");
    EXPECT_EQ(hostileLead->contactPhone, e164(0));

    // Cuts the local part out of the E.164 form: +13475550123 gives "555-0123". With seven digits
    // and no letters it is searched as a phone number, without the dash.
    const QString plainDigits = e164(6).mid(5, 3) + QLatin1Char('-') + e164(6).mid(8);
    // Each search must find exactly one of the seven leads. A character left as a wildcard would
    // find more: a bare * would match all of them, and "_u" would also match the "Qu" in Quote. "
    // pLAIN " covers trimming and letter case.
    const struct {
        QString search;
        QStringList names;
    } searches[] = {
        {QStringLiteral("a,b) or(x"), {QStringLiteral("Hostile a,b) or(x ") + tag}},
        {QStringLiteral("\"Q\" O'"), {QStringLiteral("Quote \"Q\" O'Neil ") + tag}},
        {QStringLiteral("k\\s"), {QStringLiteral("Back\\slash ") + tag}},
        {QStringLiteral("0%"), {QStringLiteral("Pct 100% _under* ") + tag}},
        {QStringLiteral("_u"), {QStringLiteral("Pct 100% _under* ") + tag}},
        {QStringLiteral("r*"), {QStringLiteral("Pct 100% _under* ") + tag}},
        {QStringLiteral("s.and:c"), {QStringLiteral("Dots.and:colons ") + tag}},
        {QStringLiteral("  pLAIN "), {QStringLiteral("Plain ") + tag}},
        {plainDigits, {QStringLiteral("Plain ") + tag}},
        {QStringLiteral("*"), {QStringLiteral("Pct 100% _under* ") + tag}},
    };
    for (const auto& c : searches) {
        EXPECT_EQ(namesOf(await(repository.leads(std::nullopt, viaChunks.batchId, std::nullopt, false, c.search))),
                  c.names)
            << c.search.toStdString();
    }
    EXPECT_TRUE(await(repository.leads(std::nullopt, viaChunks.batchId, LeadCallStatus::booked, true)).empty());
    EXPECT_EQ(await(repository.leads(std::nullopt, viaChunks.batchId, LeadCallStatus::newLead)).size(), 7U);

    // An agent reads only the leads dealt to them, from both batches.
    const std::vector<Lead> mine = await(LeadRepository(a.client.get()).leads());
    EXPECT_EQ(mine.size(), 8U);
    for (const Lead& lead : mine) {
        EXPECT_EQ(lead.agentName, QStringLiteral("Ann Importee"));
    }

    const std::vector<LeadBatch> batches = await(repository.batches());
    // The admin may see batches from elsewhere, so just the two newest are compared. Ann's account
    // is new, which allows an exact count for her.
    ASSERT_GE(batches.size(), 2U);
    EXPECT_EQ(batches[0], (LeadBatch{rowByRow.batchId, QStringLiteral("Row by row ") + tag})) << "newest first";
    EXPECT_EQ(batches[1], (LeadBatch{viaChunks.batchId, QStringLiteral("Chunked ") + tag}));
    EXPECT_EQ(await(LeadRepository(a.client.get()).batches()).size(), 2U) << "the batches holding the agent's leads";
    EXPECT_TRUE(await(LeadRepository(idle.client.get()).batches()).empty());

    // This contact has a lead in both batches, so the answer shows which lead decides the name.
    const QString contact = hostileLead->contactId;
    EXPECT_EQ(await(repository.batchNameForContact(contact)), QStringLiteral("Row by row ") + tag) << "the newest lead";
    // A contact with no lead at all. It has no phone number for TearDown to find it by, so the
    // test deletes it below.
    const QString stranger =
        BackendDatabase::query("insert into public.contacts (full_name) values ($1) returning id", {tag})[0][0];
    EXPECT_EQ(await(repository.batchNameForContact(stranger)), std::nullopt);
    BackendDatabase::query("delete from public.contacts where id = $1::uuid", {stranger});
}

TEST_F(LeadRepositoryBackendTest, UpdateLeadWritesOnlyWhatIsGiven) {
    const User agent = freshUser(QStringLiteral("Uma Updater"), QStringLiteral("agent"));
    const User admin = freshUser(QStringLiteral("Abe Admin"), QStringLiteral("admin"));
    const LeadImportResult result = import(LeadRepository(admin.client.get()), QStringLiteral("Updates ") + uniqueTag(),
                                           {agent.id}, {row(number(), QStringLiteral("Una Lead"))});
    // Stops here if nothing was imported, because the code below takes the first lead of the list.
    ASSERT_EQ(result.imported, 1);
    const LeadRepository repository(agent.client.get());
    const QString id = await(repository.leads())[0].id;
    // Reads the table directly. The coalesce keeps a null note apart from an empty one, which
    // would both read as an empty string.
    const auto stored = [&] {
        return BackendDatabase::query("select call_status, callback_at, coalesce(notes, '<null>') from public.leads "
                                      "where id = $1::uuid",
                                      {id})[0];
    };

    // A field left out of the update is not touched. A null QString still counts as given, and is
    // stored as '' and not as null.
    await(repository.updateLead(id, {.notes = QString()}));
    EXPECT_EQ(stored(), QStringList({"new", "", ""})) << "an empty note is written as such, nothing else";

    // Passed in as local time but compared as an instant, so losing the offset on the way would
    // show on a machine that is not on UTC. The 678 milliseconds must come back too.
    const QDateTime callback(QDate(2030, 1, 2), QTime(15, 4, 5, 678), Qt::UTC);
    await(repository.updateLead(id, {.callStatus = LeadCallStatus::callback, .callbackAt = callback.toLocalTime()}));
    const Lead due = await(repository.leads(std::nullopt, std::nullopt, std::nullopt, true))[0];
    EXPECT_EQ(due.callbackAt, callback);
    EXPECT_EQ(due.notes, QString());

    // Changing the note alone must leave the outcome and its callback time as they were.
    await(repository.updateLead(id, {.notes = QStringLiteral("Call at 3")}));
    EXPECT_EQ(stored()[0], "callback");
    EXPECT_FALSE(stored()[1].isEmpty()) << "the callback time stays";

    // The test changes the lead alone and never writes to the contact, yet the contact's own flag
    // must be set when the lead is read again.
    await(repository.updateLead(id, {.callStatus = LeadCallStatus::dnc}));
    const Lead blocked = await(repository.leads())[0];
    EXPECT_EQ(blocked.callStatus, LeadCallStatus::dnc);
    EXPECT_TRUE(blocked.contactIsDnc) << "the contact follows its lead";
}

TEST_F(LeadRepositoryBackendTest, MonitoredUsersAreTheActiveProfilesForSupervisorsOnly) {
    const QString tag = uniqueTag();
    const User active = freshUser(QStringLiteral("Aaa Active ") + tag, QStringLiteral("agent"));
    const User gone = freshUser(QStringLiteral("Zzz Gone ") + tag, QStringLiteral("agent"));
    // Switched off directly in the database, after the account was created and signed in.
    BackendDatabase::query("update public.profiles set is_active = false where id = $1::uuid", {gone.id});
    const User admin = freshUser(QStringLiteral("Mia Monitor ") + tag, QStringLiteral("admin"));

    // The role is set just in the overridden profile, while the client stays signed in as the
    // admin. The empty lists for agent and member therefore come from the provider looking at the
    // profile, not from the backend refusing the read. Each call builds a new container, so no
    // result carries over from the previous role.
    const auto namesFor = [&](const char* role) {
        const Profile me = Profile::fromMap({{"id", admin.id.toStdString()}, {"role", role}, {"full_name", "Me"}});
        state::ProviderContainer container({
            state::overrideWithValue(supabaseClientProvider, admin.client.get()),
            state::overrideWithValue(currentProfileProvider, std::optional<Profile>(me)),
        });
        std::optional<state::AsyncValue<std::vector<Profile>>> users;
        auto subscription = container.listen(
            monitoredUsersProvider, [&](const state::AsyncValue<std::vector<Profile>>& value) { users = value; }, true);
        // The provider loads asynchronously, so the event loop has to run until the listener has
        // received a value that is no longer loading.
        EXPECT_TRUE(pumpUntil([&] { return users && !users->isLoading(); }));
        QStringList names;
        if (users && users->hasValue()) {
            for (const Profile& profile : users->value()) {
                EXPECT_TRUE(profile.isActive());
                names.append(profile.fullName());
            }
        }
        return names;
    };
    for (const char* supervisor : {"admin", "super_admin"}) {
        const QStringList names = namesFor(supervisor);
        // Checks for single names and their relative order instead of the whole list, since the
        // database may hold other active profiles.
        EXPECT_TRUE(names.contains(QStringLiteral("Aaa Active ") + tag)) << supervisor;
        EXPECT_FALSE(names.contains(QStringLiteral("Zzz Gone ") + tag)) << supervisor;
        EXPECT_LT(names.indexOf(QStringLiteral("Aaa Active ") + tag), names.indexOf(QStringLiteral("Mia Monitor ") + tag))
            << "A to Z";
    }
    EXPECT_TRUE(namesFor("agent").isEmpty());
    EXPECT_TRUE(namesFor("member").isEmpty());
}

}  // namespace
