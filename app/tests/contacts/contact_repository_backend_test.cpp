/*
 * These tests run ContactRepository as a signed-in agent against a real database. Rows are put in
 * place, and results checked, by direct SQL as the database owner, so a fault in the repository
 * cannot hide itself on both sides. The contacts a test makes carry its own tag: searches and
 * lists are narrowed to that tag, and teardown finds what to delete by it. Do-not-call rows have
 * no tag, so the fixture remembers the phone numbers it handed out and removes those rows by
 * number.
 */
#include "../support/failure_of.h"
#include "supabase_testing/backend_database.h"
#include "supabase_testing/backend_test.h"
#include "testing/await.h"

#include "core/errors/app_failure.h"
#include "core/utils/phone/phone.h"
#include "features/contacts/data/contact_repository.h"

#include <QRandomGenerator>
#include <QSet>

#include <algorithm>

using namespace zelmo;
using zelmo::test::failureOf;
using zelmo::testing::await;
using zelmo::testing::BackendDatabase;

namespace {

// Keeps the order of the contacts, so comparing with an expected list checks the sort order as
// well as the matches.
QStringList namesOf(const std::vector<Contact>& contacts) {
    QStringList names;
    for (const Contact& contact : contacts) {
        names.append(contact.fullName);
    }
    return names;
}

// Runs a statement as the database owner with one JSON parameter; returns the first column of the first row.
QString ownerQuery(const char* sql, const Json& value) {
    // value(0) gives an empty default when there is no row or column, so a statement that returns
    // nothing yields an empty string instead of an out-of-range access.
    return BackendDatabase::query(sql, {QString::fromStdString(value.dump())}).value(0).value(0);
}

// A contact made without m_tag would be missed by search() and left behind by TearDown, so new
// tests must go through insertContact or put the tag into the form they save.
class ContactRepositoryBackendTest : public zelmo::testing::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        m_tag = uniqueTag();
        m_agent = signedIn(QStringLiteral("agent"));
        // The repository gets a bare pointer to the client, so m_agent must be set first and stay
        // alive as long as the repository is used.
        m_repository = std::make_unique<ContactRepository>(m_agent.get());
    }

    void TearDown() override {
        // The logs go before the contacts because they are found through them: once the tagged
        // contacts are deleted, the subquery would match nothing and the log rows would stay.
        for (const char* table : {"call_logs", "sms_logs"}) {
            // A table name cannot be a bound parameter, so it is filled in as text from the fixed
            // list above, while the tag is still passed as $1.
            const QString sql = QStringLiteral("delete from public.%1 where contact_id in "
                                               "(select id from public.contacts where $1 = any(tags))")
                                    .arg(QLatin1String(table));
            BackendDatabase::query(sql.toUtf8().constData(), {m_tag});
        }
        BackendDatabase::query("delete from public.contacts where $1 = any(tags)", {m_tag});
        if (!m_numbers.isEmpty()) {
            // Builds a Postgres array literal such as {+19172345067,+19172340007}. The numbers
            // hold only a plus sign and digits, so no element needs quoting.
            BackendDatabase::query("delete from public.dnc_list where phone_number = any($1::text[])",
                                   {QStringLiteral("{%1}").arg(m_numbers.join(QLatin1Char(',')))});
        }
    }

    // A North American number no other test or demo row uses: its national and E.164 forms.
    std::pair<QString, QString> freshNumber() {
        // The upper bound is exclusive. Starting at 2000000 keeps the value at seven digits with a
        // first digit from 2 to 9.
        const quint32 line = QRandomGenerator::global()->bounded(2000000u, 9999999u);
        // For example, 2340007 splits into 234 and 7, and the padding to four places gives "(917)
        // 234-0007"; without it the last group would lose its zeros.
        const QString national = QStringLiteral("(917) %1-%2").arg(line / 10000).arg(line % 10000, 4, 10, QLatin1Char('0'));
        const QString e164 = QStringLiteral("+1917%1").arg(line);
        m_numbers.append(e164);
        return {national, e164};
    }

    // Inserts a contact carrying this test's tag as the database owner; returns its id.
    QString insertContact(Json row) {
        // Indexing a missing "tags" creates a null, and push_back turns that into an array, so
        // rows with and without tags of their own both work. The test's tag comes last.
        row["tags"].push_back(m_tag.toStdString());
        QStringList columns;
        for (const auto& item : row.items()) {
            columns.append(QString::fromStdString(item.key()));
        }
        // Only the columns present in the row are named, so the others get their table defaults.
        // Naming all columns would write the nulls that json_populate_record gives for absent
        // fields. A row with just a name becomes "(full_name, tags) select full_name, tags from
        // ...".
        const QString sql = QStringLiteral("insert into public.contacts (%1) select %1 from "
                                           "json_populate_record(null::public.contacts, $1::json) returning id")
                                .arg(columns.join(QStringLiteral(", ")));
        return ownerQuery(sql.toUtf8().constData(), row);
    }

    // The contacts of this test that match `search` (and `status`), by name.
    QStringList search(const QString& text, std::optional<ContactStatus> status = std::nullopt) {
        // The tag filter keeps contacts from the seed or from other tests out of the result, so
        // exact lists can be expected.
        return namesOf(await(m_repository->list({.search = text, .status = status, .tag = m_tag})));
    }

    QString m_tag;
    QStringList m_numbers;
    // Declared before m_repository, so it is destroyed after the repository that points to it.
    std::unique_ptr<supabase::SupabaseClient> m_agent;
    std::unique_ptr<ContactRepository> m_repository;
};

// Special characters in a search must match only themselves. The names come with lookalikes that
// show a leaking wildcard: if the percent sign in "100%" were a pattern, "1000 Sure" would be
// found too, and "r_" or "r*N" would also find the names with an X.
TEST_F(ContactRepositoryBackendTest, SearchTextStandsForItself) {
    const QStringList names = {
        "Ada a,b) or(x",  "Quote \"O'Neil\"", "Back\\slash", "100% Sure",   "1000 Sure",    "Under_score",
        "UnderXscore",    "Star*Name",        "StarXName",   "dot.ted co:lon", "Percy ()",
    };
    for (const QString& name : names) {
        insertContact({{"full_name", name.toStdString()}});
    }
    // "100%" has three digits and so counts as a digit search, yet it finds the name because that
    // kind of search looks in the full name as well. The last case tries to close the filter and
    // open another; taken as plain text it matches no name.
    const struct {
        const char* search;
        QStringList found;
    } cases[] = {
        {"a,b) or(x", {"Ada a,b) or(x"}},
        {"\"O'Neil\"", {"Quote \"O'Neil\""}},
        {"k\\s", {"Back\\slash"}},
        {"100%", {"100% Sure"}},
        {"r_", {"Under_score"}},
        {"r*N", {"Star*Name"}},
        {"dot.ted co:lon", {"dot.ted co:lon"}},
        {"()", {"Percy ()"}},
        {"%", {"100% Sure"}},
        {"*", {"Star*Name"}},
        {"\\", {"Back\\slash"}},
        {"SURE", {"100% Sure", "1000 Sure"}},
        {"),or(id.neq.0", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(search(QString::fromUtf8(c.search)), c.found) << c.search;
    }
}

TEST_F(ContactRepositoryBackendTest, DigitSearchesLookInTheNumbersAndTextSearchesInNameCompanyAndEmail) {
    // The two numbers go into different columns, mobile and alternate, so the searches below show
    // that more than the primary number is looked at.
    const auto [national, e164] = freshNumber();
    const auto [otherNational, otherE164] = freshNumber();
    insertContact({{"full_name", "Dee Digits"}, {"phone_mobile", national.toStdString()}, {"status", "active"}});
    insertContact({{"full_name", "Cal Company"}, {"company", "Acme 42 Ltd"}, {"email", "cal@acme.example"},
                   {"phone_alt", otherNational.toStdString()}});
    insertContact({{"full_name", "Nameless Number"}, {"email", "x@example.com"}});

    // The national form has ten digits and four other characters, which still counts as a digit
    // search.
    EXPECT_EQ(search(national), QStringList({"Dee Digits"})) << "typed as displayed";
    EXPECT_EQ(search(e164.right(7)), QStringList({"Dee Digits"}));
    // mid(2) drops the leading "+1" and leaves the ten national digits.
    EXPECT_EQ(search(otherE164.mid(2)), QStringList({"Cal Company"})) << "the alternate number counts too";
    // The added "+" and space bring the other characters to six, so the text is looked for in
    // name, company and email, where it does not occur.
    EXPECT_EQ(search(QStringLiteral("+1 ") + national), QStringList()) << "too many other characters: a text search";
    // Two digits are too few for a number search, so this goes to the text columns and finds the
    // company.
    EXPECT_EQ(search(QStringLiteral("acme 42")), QStringList({"Cal Company"}));
    EXPECT_EQ(search(QStringLiteral("EXAMPLE")), QStringList({"Cal Company", "Nameless Number"}));
    EXPECT_EQ(search(national, ContactStatus::active), QStringList({"Dee Digits"}));
    EXPECT_EQ(search(national, ContactStatus::archived), QStringList()) << "status and search must both hold";
}

TEST_F(ContactRepositoryBackendTest, ListOrdersByNameAToZNamelessLastAndFiltersTags) {
    const QString other = uniqueTag();
    // Comma, braces, quotes and backslash all have a meaning in a Postgres array literal. Ending
    // with m_tag makes the tag unique to this run.
    const QString hostile = QStringLiteral(R"(a,b {c} "q" \ )") + m_tag;
    insertContact({{"full_name", "Alma"}});
    insertContact({{"full_name", nullptr}});
    insertContact({{"full_name", "Zora"}, {"tags", {other.toStdString(), hostile.toStdString()}}});
    insertContact({{"full_name", "Mona"}, {"status", "archived"}});

    const std::vector<Contact> all = await(m_repository->list({.tag = m_tag}));
    // Without a status filter the archived contact is listed too. The null name sorts last and
    // reads back as an empty string.
    EXPECT_EQ(namesOf(all), QStringList({"Alma", "Mona", "Zora", ""}));
    EXPECT_EQ(namesOf(await(m_repository->list({.tag = other}))), QStringList({"Zora"}));
    EXPECT_EQ(namesOf(await(m_repository->list({.tag = hostile}))), QStringList({"Zora"}))
        << "a tag with array syntax is one element";
    EXPECT_EQ(namesOf(await(m_repository->list({.status = ContactStatus::archived, .tag = m_tag}))), QStringList({"Mona"}));

    // tags() is not limited to this test's contacts, so the exact list is unknown. The checks are
    // therefore for presence, order and the absence of duplicates; m_tag sits on four contacts and
    // must still appear once.
    const QStringList tags = await(m_repository->tags());
    EXPECT_TRUE(tags.contains(other) && tags.contains(m_tag) && tags.contains(hostile));
    EXPECT_TRUE(std::is_sorted(tags.begin(), tags.end()));
    EXPECT_EQ(QSet<QString>(tags.begin(), tags.end()).size(), tags.size());
}

TEST_F(ContactRepositoryBackendTest, TagsOfContactsPastTheRowCapAreListed) {
    // More contacts than one reply may hold; the last one carries a tag of its own.
    const QString last = QStringLiteral("Last ") + m_tag;
    // One statement inserts all the rows, which is far quicker than 1100 calls. They carry the
    // test's tag, so teardown removes them.
    BackendDatabase::query("insert into public.contacts (full_name, tags) "
                           "select 'Bulk ' || n, array[$1] from generate_series(1, 1100) n",
                           {m_tag});
    insertContact({{"full_name", "Final"}, {"tags", {last.toStdString()}}});
    // Tags gathered from a single capped page of contacts could miss this one, which sits on one
    // row among 1101.
    EXPECT_TRUE(await(m_repository->tags()).contains(last));
}

TEST_F(ContactRepositoryBackendTest, ByIdNotesAndTimeline) {
    const QString id = insertContact({{"full_name", "Tess Timeline"}, {"timezone", "Europe/Paris"}});
    const std::optional<Contact> found = await(m_repository->byId(id));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->fullName, "Tess Timeline");
    EXPECT_EQ(found->timezone, "Europe/Paris");
    // An id that matches no row is an empty result, not a failure.
    EXPECT_EQ(await(m_repository->byId(QStringLiteral("00000000-0000-0000-0000-000000000000"))), std::nullopt);

    const QString agentId = m_agent->auth().currentUserId().value_or(QString());
    // The call and the message get fixed times in 2001, so the note added below, which is stamped
    // when it is written, is sure to be the newest entry.
    ownerQuery("insert into public.call_logs (direction, status, started_at, duration_seconds, disposition, user_id, "
               "contact_id, from_number, to_number) select 'outbound', 'completed', '2001-02-03T10:00:00Z', 42, 'Sale', "
               "($1::json->>'user')::uuid, ($1::json->>'contact')::uuid, '+12125550111', '+12125550100'",
               {{"user", agentId.toStdString()}, {"contact", id.toStdString()}});
    ownerQuery("insert into public.sms_logs (direction, body, status, user_id, contact_id, created_at) "
               "select 'inbound', 'Call me back', 'delivered', ($1::json->>'user')::uuid, ($1::json->>'contact')::uuid, "
               "'2001-02-03T11:00:00Z'",
               {{"user", agentId.toStdString()}, {"contact", id.toStdString()}});
    await(m_repository->addNote(id, QStringLiteral("  Prefers mornings  ")));
    EXPECT_EQ(failureOf(m_repository->addNote(id, QStringLiteral("   "))).isEmpty(), false) << "a blank note is refused";

    const std::vector<TimelineEntry> timeline = await(m_repository->timeline(id));
    // Three entries also show that the refused blank note was not stored. The size is asserted
    // because the lines below index into the list.
    ASSERT_EQ(timeline.size(), 3u);
    EXPECT_EQ(timeline[0].title, "Note");
    EXPECT_EQ(timeline[0].body, "Prefers mornings");
    EXPECT_EQ(timeline[1].title, "Message received");
    EXPECT_EQ(timeline[2].title, "Outbound call");
    // The body joins the outcome, the duration and the disposition; the stored status "completed"
    // is shown as "Connected".
    EXPECT_EQ(timeline[2].body, "Connected - 42s - Sale");
    const QString agentName = BackendDatabase::query("select full_name from public.profiles where id = $1::uuid", {agentId})[0][0];
    for (const TimelineEntry& entry : timeline) {
        EXPECT_EQ(entry.agentName, agentName) << entry.title.toStdString() << ": the author is the signed-in agent";
    }
    EXPECT_EQ(timeline[2].time, QDateTime(QDate(2001, 2, 3), QTime(10, 0), Qt::UTC));
}

TEST_F(ContactRepositoryBackendTest, SaveCreatesEditsAndRefusesATakenPrimaryNumber) {
    const auto [national, e164] = freshNumber();
    // The padded name, the blank company and the number in national form each have to be
    // normalised by save, as the checks below show.
    ContactRepository::Form form{.fullName = QStringLiteral(" Sam Save "),
                                 .company = QStringLiteral("  "),
                                 .phonePrimary = national,
                                 .email = QStringLiteral("sam@example.com"),
                                 .status = ContactStatus::active,
                                 .tags = {m_tag, QStringLiteral("vip")}};
    const Contact created = await(m_repository->save(form));
    EXPECT_EQ(created.fullName, "Sam Save");
    EXPECT_EQ(created.company, std::nullopt);
    EXPECT_EQ(created.phonePrimary, e164);
    EXPECT_EQ(created.phonePrimaryE164, e164) << "derived by the backend";
    EXPECT_EQ(created.status, ContactStatus::active);
    EXPECT_EQ(created.tags, QStringList({m_tag, "vip"}));

    // Sets columns that the form has no field for, so that the edit below can prove it leaves them
    // alone.
    BackendDatabase::query("update public.contacts set timezone = 'America/Chicago', street = '1 Main St', country = 'US' "
                           "where id = $1::uuid",
                           {created.id});
    // Setting the id turns the next save from an insert into an update of that row.
    form.id = created.id;
    form.fullName = QStringLiteral("Sam Saved");
    form.city = QStringLiteral("Chicago");
    const Contact edited = await(m_repository->save(form));
    EXPECT_EQ(edited.id, created.id);
    EXPECT_EQ(edited.fullName, "Sam Saved");
    EXPECT_EQ(edited.city, "Chicago");
    EXPECT_EQ(edited.timezone, "America/Chicago") << "what the form does not hold is kept";
    EXPECT_EQ(BackendDatabase::query("select street, country from public.contacts where id = $1::uuid", {created.id})[0],
              QStringList({"1 Main St", "US"}));

    // The twin has no id and keeps the same primary number, so saving it is an insert that
    // collides with the contact just edited. The refusal must show that contact's new name, "Sam
    // Saved".
    ContactRepository::Form twin = form;
    twin.id.reset();
    twin.fullName = QStringLiteral("Sam Twin");
    EXPECT_EQ(failureOf(m_repository->save(twin)),
              QStringLiteral("Sam Saved already has the number ") + Phone::format(e164) + QLatin1Char('.'))
        << "the refusal names the contact that has the number";
}

TEST_F(ContactRepositoryBackendTest, SetDncBothWaysAndAgain) {
    const auto [primary, primaryE164] = freshNumber();
    const auto [mobile, mobileE164] = freshNumber();
    const QString id = insertContact({{"full_name", "Dana Dnc"}, {"phone_primary", primary.toStdString()},
                                      {"phone_mobile", mobile.toStdString()}, {"status", "archived"}});
    // This copy is read once and reused for all the calls below, so its flag and status are out of
    // date after the first one. setDnc has to work from the ids and numbers, not from the old
    // state.
    const Contact contact = *await(m_repository->byId(id));
    ASSERT_EQ(contact.e164Numbers(), QStringList({primaryE164, mobileE164}));
    // Reads the flag, the status and how many of the two numbers are listed, in one row: {"true",
    // "dnc", "2"} means fully marked.
    const auto state = [&] {
        return BackendDatabase::query("select is_dnc::text, status, (select count(*) from public.dnc_list "
                                      "where phone_number in ($2, $3))::text from public.contacts where id = $1::uuid",
                                      {id, primaryE164, mobileE164})[0];
    };

    await(m_repository->setDnc(contact, true));
    EXPECT_EQ(state(), QStringList({"true", "dnc", "2"}));
    await(m_repository->setDnc(contact, true));
    EXPECT_EQ(state(), QStringList({"true", "dnc", "2"})) << "repeating it is harmless";
    EXPECT_EQ(BackendDatabase::query("select reason, source from public.dnc_list where phone_number = $1", {primaryE164})[0],
              QStringList({"Marked do-not-call on the contact record", "manual"}));

    // Half done: the contact is marked but one number is missing; switching on again completes it.
    BackendDatabase::query("delete from public.dnc_list where phone_number = $1", {mobileE164});
    await(m_repository->setDnc(contact, true));
    EXPECT_EQ(state(), QStringList({"true", "dnc", "2"}));

    await(m_repository->setDnc(contact, false));
    // Clearing sets the status to "active"; the "archived" it had before being marked is not
    // restored.
    EXPECT_EQ(state(), QStringList({"false", "active", "0"}));
    await(m_repository->setDnc(contact, false));
    EXPECT_EQ(state(), QStringList({"false", "active", "0"}));
}

}  // namespace
