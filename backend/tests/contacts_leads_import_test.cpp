// Lead import against the running backend: the chunk procedure and the per-row procedure must answer
// and assign alike, a chunk sent twice must not write twice, and refusals write nothing.
#include "contacts_leads_fixture.h"

#include <QMap>

using zelmo::Json;
using zelmo::backend_tests::ContactsLeadsTest;
using zelmo::backend_tests::Reply;

namespace {

// One row as it would come out of a spreadsheet. The cells other than the phone are Json so that a
// row can also carry null or, for extra, a value of the wrong kind.
struct SheetRow {
    QString phone;
    Json phoneE164;  // what a client computed, possibly nothing or something that is no E.164 number
    Json fullName;
    Json email;
    Json company;
    Json extra;
};

// Sends one sheet through both import procedures and reads back what was stored. A row's position
// in fixture() ties it to its entry in the expected answers, and rows 31 to 35 get theirs only if
// prepareContacts() has run first.
class LeadImportTest : public ContactsLeadsTest {
protected:
    // Fifty rows covering what an import meets: numbers in every typed form, a repeat, numbers and
    // contacts on the do-not-call list, contacts matched on their other numbers, numbers that cannot be
    // dialled, rows the server refuses, and international numbers.
    std::vector<SheetRow> fixture() {
        std::vector<SheetRow> rows;
        for (int i = 0; i < 30; ++i) {
            // Four spellings in a cycle of four meet three client values in a cycle of three, so
            // each pairing turns up within twelve rows. With tag 54321, row 7 is typed as
            // 16465432107 and has no client value, and row 2 is 6465432102 with the unusable
            // 12345.
            const QString forms[] = {typed(i), number(i), number(i).mid(2), number(i).mid(1)};
            const Json e164 = i % 3 == 0 ? Json(number(i).toStdString()) : i % 3 == 1 ? Json(nullptr) : Json("12345");
            // Zeta comes before Alpha, against the alphabet, so sorting by name on the way would
            // show in the stored text.
            const Json extra = i % 2 == 0 ? Json{{"Zeta", "z" + std::to_string(i)}, {"Alpha", "a" + std::to_string(i)}} : Json(nullptr);
            rows.push_back({forms[i % 4], e164, QStringLiteral("Lead %1 %2").arg(i).arg(tag).toStdString(), nullptr, nullptr, extra});
        }
        // Row 3 spelled this number with a leading 1 and no plus, so comparing the typed texts
        // would miss the repeat. In chunks of 20 the two rows also travel in different chunks.
        rows.push_back({number(3), nullptr, "Lead 3 again", nullptr, nullptr, nullptr});           // 30: in the batch already
        rows.push_back({typed(31), nullptr, "On the list", nullptr, nullptr, nullptr});            // 31
        rows.push_back({typed(32), nullptr, "Marked contact", nullptr, nullptr, nullptr});         // 32
        rows.push_back({typed(33), nullptr, "Status contact", nullptr, nullptr, nullptr});         // 33
        rows.push_back({typed(34), nullptr, "Other Name", nullptr, "Filled Co", nullptr});        // 34: matches a mobile
        rows.push_back({number(35), nullptr, "Alt Filled", "alt@example.org", nullptr, nullptr}); // 35: matches an alternate
        rows.push_back({QStringLiteral("12345"), nullptr, "Too short", nullptr, nullptr, nullptr});
        rows.push_back({QStringLiteral("abc"), nullptr, "Letters", nullptr, nullptr, nullptr});
        rows.push_back({QString(), nullptr, "Blank", nullptr, nullptr, nullptr});
        // One character over the limit of 500; the next row's 70,000 characters are over its limit
        // of 64 KB, or 65,536 bytes.
        rows.push_back({typed(39), nullptr, std::string(501, 'n'), nullptr, nullptr, nullptr});                     // 39
        rows.push_back({typed(40), nullptr, "Big", nullptr, nullptr, Json{{"Blob", std::string(70000, 'x')}}});      // 40
        rows.push_back({typed(41), nullptr, "Listy", nullptr, nullptr, Json::array({"a", "b"})});                   // 41
        // Both international numbers hold the tag, so TearDown finds the contacts they create. The
        // next row starts with 00 in place of a plus and is expected to import just the same.
        rows.push_back({QStringLiteral("+44 7911 1%1").arg(tag), nullptr, "London", nullptr, nullptr, nullptr});    // 42
        rows.push_back({QStringLiteral("0044 7700 8%1").arg(tag), nullptr, "Prefixed", nullptr, nullptr, nullptr}); // 43
        // Row 34 already gave this contact a lead through its mobile number, so this is a repeat
        // although the name differs.
        rows.push_back({number(34), nullptr, "Mobile again", nullptr, nullptr, nullptr});                           // 44
        for (int i = 45; i < 50; ++i) {
            rows.push_back({typed(i), Json(number(i).toStdString()), QStringLiteral("Lead %1 %2").arg(i).arg(tag).toStdString(),
                            "lead" + std::to_string(i) + "@example.org", "Co", nullptr});
        }
        return rows;
    }

    // What the server already holds before the import.
    void prepareContacts() {
        client.sql(QStringLiteral("insert into dnc_list (phone_number, source) values ('%1', 'manual')").arg(number(31)));
        contact(QStringLiteral("full_name, phone_primary, is_dnc"), QStringLiteral("'Marked %1', '%2', true").arg(tag, number(32)));
        contact(QStringLiteral("full_name, phone_primary, status"), QStringLiteral("'Status %1', '%2', 'dnc'").arg(tag, number(33)));
        client.sql(QStringLiteral("delete from dnc_list where phone_number = '%1'").arg(number(33)));  // only the contact says so
        // Row 34 brings another name and a company. This contact has a name and an e-mail but no
        // company, so the import should fill in the company alone.
        contact(QStringLiteral("full_name, phone_primary, phone_mobile, email"),
                QStringLiteral("'Known Mobile %1', '%2', '%3', 'keep@example.org'").arg(tag, number(60), number(34)));
        // The name is a single space, which the import has to treat as blank for row 35 to fill
        // it. Numbers 60 and 61 are not in the sheet, so a match can only come from the mobile or
        // the alternate.
        contact(QStringLiteral("full_name, phone_primary, phone_alt"), QStringLiteral("' ', '%1', '%2'").arg(number(61), number(35)));
    }

    static Json chunkRow(const SheetRow& row) {
        return Json{{"phone", row.phone.toStdString()}, {"phone_e164", row.phoneE164}, {"full_name", row.fullName},
                    {"email", row.email},             {"company", row.company},      {"extra_data", row.extra}};
    }

    // Each answer as "imported" etc., or "code: message" for a refused row.
    static QString answerText(const Json& answer) {
        // A row refused inside a chunk comes back as an object with code and message, and a
        // refused single call answers with the same two keys, so both paths end up as comparable
        // text.
        if (answer.is_string()) {
            return QString::fromStdString(answer.get<std::string>());
        }
        return QString::fromStdString(answer.value("code", std::string()) + ": " + answer.value("message", std::string()));
    }

    // The server shares out the agents here: it gets the whole list and the turn to start from,
    // and hands back the turn for the next chunk. Without passing that on, each chunk would start
    // from turn 0 again. Fifty rows in chunks of 20 go out as rows 0-19, 20-39 and 40-49, at
    // positions 0, 1 and 2.
    QStringList importByChunks(const QString& batchId, const std::vector<SheetRow>& rows, const Json& agents, int size) {
        QStringList answers;
        int turn = 0;
        for (std::size_t start = 0, position = 0; start < rows.size(); start += std::size_t(size), ++position) {
            Json chunk = Json::array();
            for (std::size_t i = start; i < std::min(rows.size(), start + std::size_t(size)); ++i) {
                chunk.push_back(chunkRow(rows[i]));
            }
            const Reply reply = rpc("import_lead_rows",
                                    {{"p_batch_id", batchId.toStdString()}, {"p_position", position}, {"p_agent_ids", agents},
                                     {"p_turn", turn}, {"p_category_id", nullptr}, {"p_rows", chunk}},
                                    QStringLiteral("admin"));
            EXPECT_EQ(reply.status, 200) << reply.body.constData();
            const Json answer = reply.json();
            for (const Json& one : answer.value("answers", Json::array())) {
                answers << answerText(one);
            }
            turn = answer.value("turn", 0);
        }
        return answers;
    }

    // Here the caller picks the agent, by the number of rows imported so far. A refused row does
    // not use up a turn: rows 30 to 33 are refused at turn 30, so with two agents row 34 still
    // goes to the first. The client's own E.164 value is not sent at all. agents must not be
    // empty, since the turn is taken modulo its size.
    QStringList importByRows(const QString& batchId, const std::vector<SheetRow>& rows, const Json& agents) {
        QStringList answers;
        std::size_t turn = 0;
        for (const SheetRow& row : rows) {
            const Reply reply = rpc("import_lead_row",
                                    {{"p_batch_id", batchId.toStdString()}, {"p_agent_id", agents[turn % agents.size()]},
                                     {"p_category_id", nullptr}, {"p_phone", row.phone.toStdString()}, {"p_full_name", row.fullName},
                                     {"p_email", row.email}, {"p_company", row.company},
                                     {"p_extra", row.extra.is_null() ? Json::object() : row.extra}},
                                    QStringLiteral("admin"));
            const QString answer = answerText(reply.json());
            turn += answer == QLatin1String("imported") ? 1 : 0;
            answers << answer;
        }
        return answers;
    }

    // contact id -> "agent e-mail | extra data as stored" for every lead of the batch.
    QMap<QString, QString> leadsOf(const QString& batchId) {
        // A lead without an agent drops out of the join and leaves the map short, which the size
        // check in the test catches.
        QMap<QString, QString> leads;
        for (const QStringList& row : client.sql(QStringLiteral("select l.contact_id, p.email || ' | ' || l.extra_data::text from leads l "
                                                                "join profiles p on p.id = l.assigned_agent_id where l.batch_id = '%1'")
                                                     .arg(batchId))) {
            leads.insert(row[0], row[1]);
        }
        return leads;
    }
};

TEST_F(LeadImportTest, ChunksAndSingleRowsAnswerAndAssignAlike) {
    prepareContacts();
    const std::vector<SheetRow> rows = fixture();
    const Json agents = Json::array({userId(QStringLiteral("agent")).toStdString(), userId(QStringLiteral("agent2")).toStdString()});
    const QString byChunks = batch();
    const QString byRows = batch();

    // The second import meets the contacts the first one made. Repeats count only within a batch,
    // so its answers should still be the same.
    const QStringList chunkAnswers = importByChunks(byChunks, rows, agents, 20);
    const QStringList rowAnswers = importByRows(byRows, rows, agents);

    QStringList expected;
    for (int i = 0; i < 30; ++i) {
        expected << QStringLiteral("imported");
    }
    // Rows 30 to 49. Nine of them are imported, which makes 39 leads together with the first
    // thirty.
    expected << "duplicate" << "dnc" << "dnc" << "dnc" << "imported" << "imported" << "invalid_phone" << "invalid_phone"
             << "invalid_phone" << "22001: That name is longer than 500 characters."
             << "22001: That row's extra data is larger than 64 KB."
             << "22023: That row's extra data is not a set of named values." << "imported" << "imported" << "duplicate"
             << "imported" << "imported" << "imported" << "imported" << "imported";
    EXPECT_EQ(chunkAnswers, expected);
    EXPECT_EQ(rowAnswers, expected);

    // The same contacts went to the same agents, with the extra columns in sheet order.
    const QMap<QString, QString> chunkLeads = leadsOf(byChunks);
    EXPECT_EQ(chunkLeads.size(), expected.count(QStringLiteral("imported")));
    EXPECT_EQ(chunkLeads, leadsOf(byRows));
    const QString first = value(QStringLiteral("select id from contacts where phone_primary_e164 = '%1'").arg(number(0)));
    const QString second = value(QStringLiteral("select id from contacts where phone_primary_e164 = '%1'").arg(number(1)));
    // Rows 0 and 1 pin the order itself, which comparing the two imports cannot do: the first
    // agent comes first, and missing extra data is stored as {}.
    EXPECT_EQ(chunkLeads.value(first), QStringLiteral("agent@zelmo.local | {\"Zeta\":\"z0\",\"Alpha\":\"a0\"}"));
    EXPECT_EQ(chunkLeads.value(second), QStringLiteral("agent2@zelmo.local | {}"));

    // New numbers became contacts once; known contacts kept what they had and gained only blanks.
    EXPECT_EQ(count(QStringLiteral("select 1 from contacts where source = 'Lead import' and phone_primary_e164 like '%%1%'").arg(tag)), 37);
    EXPECT_EQ(value(QStringLiteral("select full_name || '/' || company || '/' || email from contacts where phone_mobile_e164 = '%1'")
                        .arg(number(34))),
              QStringLiteral("Known Mobile %1/Filled Co/keep@example.org").arg(tag));
    EXPECT_EQ(value(QStringLiteral("select full_name || '/' || email from contacts where phone_alt_e164 = '%1'").arg(number(35))),
              QStringLiteral("Alt Filled/alt@example.org"));
    // Row 7 was typed without a plus and came without a client value, so the stored number and the
    // country are the server's own reading.
    EXPECT_EQ(value(QStringLiteral("select phone_primary || '/' || country from contacts where phone_primary_e164 = '%1'").arg(number(7))),
              number(7) + QStringLiteral("/US"));
}

// The first send starts at turn 4 and imports two of its three rows, so the turn comes back as 6;
// the unusable number does not count.
TEST_F(LeadImportTest, AChunkSentAgainAnswersAsBeforeAndWritesNothing) {
    const QString batchId = batch();
    const Json agents = Json::array({userId(QStringLiteral("agent")).toStdString()});
    const auto send = [&](const Json& rows) {
        return rpc("import_lead_rows",
                   {{"p_batch_id", batchId.toStdString()}, {"p_position", 7}, {"p_agent_ids", agents}, {"p_turn", 4},
                    {"p_category_id", nullptr}, {"p_rows", rows}},
                   QStringLiteral("admin"));
    };
    const Reply first = send(Json::array({{{"phone", typed(1).toStdString()}}, {{"phone", typed(2).toStdString()}}, {{"phone", "1"}}}));
    ASSERT_EQ(first.status, 200) << first.body.constData();
    EXPECT_EQ(first.json(), (Json{{"answers", {"imported", "imported", "invalid_phone"}}, {"turn", 6}}));
    const QString lastChange = value(QStringLiteral("select coalesce(max(id), 0) from realtime.change_log"));

    // The second resend holds a different row at the same position. It should still get the first
    // answer, since a chunk is known by its batch and position and not by its content.
    for (const Json& rows : {Json::array({{{"phone", typed(1).toStdString()}}, {{"phone", typed(2).toStdString()}}, {{"phone", "1"}}}),
                             Json::array({{{"phone", typed(3).toStdString()}}})}) {
        const Reply again = send(rows);
        EXPECT_EQ(again.json(), first.json()) << again.body.constData();
    }
    EXPECT_EQ(count(QStringLiteral("select 1 from leads where batch_id = '%1'").arg(batchId)), 2);
    EXPECT_EQ(count(QStringLiteral("select 1 from contacts where phone_primary_e164 = '%1'").arg(number(3))), 0);
    // An unchanged newest id in the change log also rules out logged updates, which the row counts
    // above would not reveal.
    EXPECT_EQ(value(QStringLiteral("select coalesce(max(id), 0) from realtime.change_log")), lastChange);
}

TEST_F(LeadImportTest, RefusedImportsWriteNothing) {
    const QString batchId = batch();
    const std::string agent = userId(QStringLiteral("agent")).toStdString();
    const std::string member = userId(QStringLiteral("member")).toStdString();
    const Json oneRow = Json::array({{{"phone", typed(1).toStdString()}}});
    Json tooMany = Json::array();
    // One row over the limit of 1,000.
    for (int i = 0; i < 1001; ++i) {
        tooMany.push_back({{"phone", typed(1).toStdString()}});
    }
    const auto chunk = [&](const Json& agents, const Json& rows, const std::string& batch) {
        return Json{{"p_batch_id", batch}, {"p_position", 0}, {"p_agent_ids", agents},
                    {"p_turn", 0},         {"p_category_id", nullptr}, {"p_rows", rows}};
    };
    const auto single = [&](const std::string& agentId) {
        return Json{{"p_batch_id", batchId.toStdString()}, {"p_agent_id", agentId}, {"p_category_id", nullptr},
                    {"p_phone", typed(1).toStdString()}, {"p_full_name", nullptr}, {"p_email", nullptr},
                    {"p_company", nullptr},             {"p_extra", Json::object()}};
    };
    struct Case {
        const char* who;
        const char* procedure;
        Json arguments;
        int status;
        const char* message;
    };
    const std::string batch = batchId.toStdString();
    // One wrong agent refuses the whole list: the single row at turn 0 would go to the valid
    // agent, yet the chunk naming both is turned down. An admin may import but cannot be given
    // leads. The super-admin case gets past the role check and fails on the batch, hence 404 and
    // not 403.
    const Case cases[] = {
        {"agent", "import_lead_rows", chunk({agent}, oneRow, batch), 403, "Only admins can import leads."},
        {"member", "import_lead_row", single(agent), 403, "Only admins can import leads."},
        {"admin", "import_lead_rows", chunk({member}, oneRow, batch), 400, "That agent cannot be assigned leads."},
        {"admin", "import_lead_rows", chunk({agent, member}, oneRow, batch), 400, "That agent cannot be assigned leads."},
        {"admin", "import_lead_row", single(userId(QStringLiteral("admin")).toStdString()), 400, "That agent cannot be assigned leads."},
        {"admin", "import_lead_rows", chunk(Json::array(), oneRow, batch), 400, "Select at least one agent to assign the leads to."},
        {"admin", "import_lead_rows", chunk({agent}, tooMany, batch), 400, "That chunk has more than 1,000 rows."},
        {"super-admin", "import_lead_rows", chunk({agent}, oneRow, "00000000-0000-4000-8000-000000000000"), 404,
         "That lead batch no longer exists."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.who) + " " + c.procedure + " " + c.message);
        const Reply reply = rpc(c.procedure, c.arguments, QString::fromLatin1(c.who));
        EXPECT_EQ(reply.status, c.status) << reply.body.constData();
        EXPECT_EQ(reply.json().value("message", std::string()), c.message);
    }
    EXPECT_EQ(count(QStringLiteral("select 1 from leads where batch_id = '%1'").arg(batchId)), 0);
    EXPECT_EQ(count(QStringLiteral("select 1 from contacts where phone_primary_e164 = '%1'").arg(number(1))), 0);
    // A refused chunk must leave no record either. Position 0 would otherwise count as done, and a
    // corrected chunk sent there would get the stored answer instead of being imported.
    EXPECT_EQ(count(QStringLiteral("select 1 from internal.lead_import_chunks where batch_id = '%1'").arg(batchId)), 0);
}

}  // namespace
