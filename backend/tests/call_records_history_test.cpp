// The call history's reads through the REST gateway: un-hinted embeds and the number search.
#include "call_records_fixture.h"

#include <supabase/url_query.h>
#include <supabase_testing/scratch_booking_category.h>

using zelmo::Json;
using zelmo::backend_tests::CallRecordsTest;
using zelmo::backend_tests::Reply;
using zelmo::testing::ScratchBookingCategory;

namespace {

using CallRecordsHistoryTest = CallRecordsTest;

// The contact and bookings embeds name no foreign key, so the gateway must find exactly one
// relationship from call_logs to each table; a second one would make the request ambiguous. The
// agent embed does name its key.
const QString kHistorySelect = QStringLiteral(
    "id,telnyx_call_control_id,direction,from_number,to_number,status,started_at,answered_at,ended_at,duration_seconds,"
    "talk_time_seconds,is_recorded,recording_id,disposition,notes,hangup_cause,cost,contact_id,user_id,"
    "contact:contacts(full_name),agent:profiles!call_logs_user_id_fkey(full_name),bookings(reference)");

// Reads one call with contact and booking and one with neither, as two roles, and expects the same
// embeds for both.
TEST_F(CallRecordsHistoryTest, HistoryEmbedsResolveWithoutHints) {
    const QString person = contact(QStringLiteral("Hilda History"));
    const ScratchBookingCategory category(tag);
    const QString booking = value(QStringLiteral("insert into bookings (category_id, reference, booking_status, agent_id, name) "
                                                 "values ('%1', 'H%2', 'confirmed', '%3', 'Hilda History') returning id")
                                     .arg(category.id(), tag, backend.userId("agent")));
    // The extra values carry their own quotes because the fixture pastes them into the statement
    // as they are.
    const QString withBoth = call(QStringLiteral("agent"), {}, {}, QStringLiteral("contact_id, booking_id"),
                                  QStringLiteral("'%1', '%2'").arg(person, booking));
    const QString bare = call(QStringLiteral("agent"));
    const std::string agentName = value(QStringLiteral("select full_name from profiles where id = '%1'").arg(backend.userId("agent"))).toStdString();

    for (const char* role : {"agent", "super_admin"}) {
        SCOPED_TRACE(role);
        // The three values must go in with a single arg call. The encoded select contains
        // sequences such as "%28", which a second call could take for place markers.
        const Reply reply = backend.rest("GET", QStringLiteral("call_logs?select=%1&id=in.(%2,%3)&order=started_at.desc")
                                                    .arg(zelmo::supabase::percentEncode(kHistorySelect), withBoth, bare),
                                         nullptr, QString::fromLatin1(role));
        ASSERT_EQ(reply.status, 200) << reply.body.constData();
        // Keyed by id, so the checks do not depend on the order of two calls created almost at the
        // same moment.
        std::map<std::string, Json> rows;
        for (const Json& row : reply.json()) {
            rows[row["id"].get<std::string>()] = row;
        }
        // Must hold before the lookups below, because operator[] on the map would quietly add an
        // empty entry for a missing id.
        ASSERT_EQ(rows.size(), 2u);
        const Json& full = rows[withBoth.toStdString()];
        EXPECT_EQ(full["contact"], (Json{{"full_name", "Hilda History"}}));
        EXPECT_EQ(full["agent"], (Json{{"full_name", agentName}}));
        EXPECT_EQ(full["bookings"], (Json{{"reference", "H" + tag.toStdString()}}));
        const Json& plain = rows[bare.toStdString()];
        // A missing contact must give a null embed and not drop the call from the history.
        EXPECT_TRUE(plain["contact"].is_null());
        EXPECT_TRUE(plain["bookings"].is_null());
        EXPECT_EQ(plain["agent"], (Json{{"full_name", agentName}}));
    }
    // Removes the call that points at the booking before `category` goes out of scope. The later
    // delete in TearDown then finds no row for that id, which does no harm.
    client.sql(QStringLiteral("delete from call_logs where booking_id = '%1'").arg(booking));
}

// The typed text as a quoted value of an "or" filter on both numbers, in the two literal forms a
// client may send: a like pattern with the pattern characters escaped, or a regular expression
// with everything but letters and digits escaped.
QString likeSearch(const QString& text) {
    // Typed pattern characters get a backslash, while the asterisks added at both ends stay bare
    // and match any text around it: 5%7 becomes *5\%7*.
    QString escaped;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            escaped += QLatin1Char('\\');
        }
        escaped += c;
    }
    // Quoting comes after escaping, because it protects the finished pattern: a comma, quote or
    // parenthesis in it would otherwise end the value within the "or" list.
    const QString pattern = zelmo::supabase::quoteListValue(QLatin1Char('*') + escaped + QLatin1Char('*'));
    return QStringLiteral("(from_number.ilike.%1,to_number.ilike.%1)").arg(pattern);
}

QString regexSearch(const QString& text) {
    // Letters and digits stay bare because a backslash could give them a meaning, as in \d. No
    // wildcards are added, since a regular expression matches anywhere in the number unless
    // anchored.
    QString escaped;
    for (const QChar c : text) {
        if (!c.isLetterOrNumber()) {
            escaped += QLatin1Char('\\');
        }
        escaped += c;
    }
    const QString pattern = zelmo::supabase::quoteListValue(escaped);
    return QStringLiteral("(from_number.imatch.%1,to_number.imatch.%1)").arg(pattern);
}

TEST_F(CallRecordsHistoryTest, TheNumberSearchMatchesTypedTextLiterally) {
    // Numbers as a provider might store odd input; each holds this test's tag.
    const QStringList stored{QStringLiteral("+1%1%7"), QStringLiteral("+1%1_7"), QStringLiteral("+1%1*7"), QStringLiteral("+1%1x7"),
                             QStringLiteral("+1%1\"(7),"), QStringLiteral("+1%1\\7"), QStringLiteral("ext.%1ab")};
    QStringList ids;
    for (int i = 0; i < stored.size(); ++i) {
        // arg replaces only the lowest place marker, so "+1%1%7" becomes "+1", the tag and a
        // literal "%7".
        const QString number = stored[i].arg(tag);
        // Half of them on the far end, so both columns are searched.
        ids << (i % 2 == 0 ? call(QStringLiteral("agent"), number, QStringLiteral("+12125550111"))
                           : call(QStringLiteral("agent"), QStringLiteral("+12125550111"), number));
    }
    // The "x7" number is a decoy: an unescaped "_7" would find rows 0, 1, 2, 3 and 5 instead of
    // row 1 alone. The last case puts an underscore in place of the tag's fourth digit, so it
    // finds nothing unless the underscore acts as a wildcard.
    const struct {
        QString text;
        QList<int> matches;  // indexes into `stored`
    } cases[] = {
        {tag, {0, 1, 2, 3, 4, 5, 6}},
        {tag + QStringLiteral("%7"), {0}},
        {tag + QStringLiteral("_7"), {1}},
        {tag + QStringLiteral("*7"), {2}},
        {tag + QStringLiteral("\"(7),"), {4}},
        {tag + QStringLiteral("\\7"), {5}},
        {tag + QStringLiteral("AB"), {6}},  // case-insensitive
        {QStringLiteral("%"), {0}},         // only the row holding a percent sign, not every row
        {QStringLiteral("1") + tag.left(3) + QStringLiteral("_") + tag.mid(4), {}},
    };
    // Both forms run through the same cases and must find the same rows.
    for (const auto search : {likeSearch, regexSearch}) {
        for (const auto& c : cases) {
            QStringList expected;
            for (const int i : c.matches) {
                expected << ids[i];
            }
            const QString filter = search(c.text);
            SCOPED_TRACE(filter.toStdString());
            // The id list matters most for the lone percent sign, which carries no tag and could
            // match calls of others. Both values go in with one arg call because the encoded
            // filter itself contains percent signs.
            const QString path =
                QStringLiteral("call_logs?select=id&id=in.%1&or=%2").arg(inList(ids), zelmo::supabase::percentEncode(filter));
            EXPECT_EQ(seen(QStringLiteral("super_admin"), path), sorted(expected));
        }
    }
}

}  // namespace
