// What the server keeps of the client sheet by itself: day labels and order, the numbers' E.164 forms,
// who edited a row last and when, and the history of each change in sheet order.
#include "client_sheet_fixture.h"

#include <QDate>
#include <QLocale>

using zelmo::Json;
using zelmo::backend_tests::ClientSheetTest;
using zelmo::backend_tests::Reply;

namespace {

using ClientSheetServerTest = ClientSheetTest;

// Creates days over the API with nothing but month and date, and compares the label and order the
// server filled in with values worked out here by Qt.
TEST_F(ClientSheetServerTest, DaysAreLabelledAndOrderedByTheirDate) {
    // The test's year is drawn at random; the expected weekday comes from the calendar here.
    const QStringList names{"", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    // The dates cover the first and last day of the year, a one-digit day and the end of a month.
    // Each lies in the test's year but hangs under its March, as the label and order come from the
    // date and not from the month row.
    for (const char* monthDay : {"01-01", "03-09", "09-30", "12-31"}) {
        SCOPED_TRACE(monthDay);
        const QString date = QStringLiteral("%1-%2").arg(year).arg(QLatin1String(monthDay));
        const Json created = rest("POST", QStringLiteral("zelmo_days?select=id,month_id,day_date,day_label,sort_order"),
                                  {{"month_id", monthId.toStdString()}, {"day_date", date.toStdString()}}, QStringLiteral("admin"))
                                 .json();
        ASSERT_TRUE(created.is_array() && created.size() == 1) << created.dump();
        const QDate parsed = QDate::fromString(date, Qt::ISODate);
        // dayOfWeek() counts from 1 for Monday to 7 for Sunday, which is why names has an empty
        // entry at index 0. The C locale gives English month names whatever the machine's language
        // is.
        const QString expected = names[parsed.dayOfWeek()] + QStringLiteral(", ") + QLocale::c().monthName(parsed.month(), QLocale::ShortFormat) +
                                 QLatin1Char(' ') + QString::number(parsed.day());
        EXPECT_EQ(created[0]["day_label"], expected.toStdString());
        EXPECT_EQ(created[0]["day_date"], date.toStdString());
        // The order is the date read as one number: 9 March 2400 gives 2400 * 10000 + 3 * 100 + 9
        // = 24000309. Sorting by it is sorting by date.
        EXPECT_EQ(created[0]["sort_order"], year * 10000 + parsed.month() * 100 + parsed.day());
    }
    // A fixed date spells it out: no leading zero, English names.
    client.sql(QStringLiteral("update zelmo_days set day_date = '2026-03-05' where id = '%1'").arg(dayId));
    // The day was created with another date, so this also shows that label and order are worked
    // out again on an update.
    EXPECT_EQ(value(QStringLiteral("select day_label || ' ' || sort_order from zelmo_days where id = '%1'").arg(dayId)).toStdString(),
              "Thu, Mar 5 20260305");
}

// Sends each typed form through a PATCH as super admin while the body names the admin, then reads
// back the E.164 forms, the editor and the time stamp.
TEST_F(ClientSheetServerTest, NumbersFollowTheTypedTextAndTheServerNamesTheEditor) {
    const QString id = row();
    const QString target = QStringLiteral("zelmo_clients?select=id&id=eq.") + id;
    // The row refers to profiles both as editor and as agent, so each embedded profile names the
    // foreign key it follows; without that PostgREST could not tell which one is meant.
    const QString path = QStringLiteral("zelmo_clients?select=primary_number_e164,secondary_number_e164,updated_at,"
                                        "updated_by:profiles!zelmo_clients_updated_by_fkey(full_name),"
                                        "agent:profiles!zelmo_clients_agent_id_fkey(full_name)&id=eq.") + id;
    const std::string adminId = userId(QStringLiteral("admin")).toStdString();
    const std::string editorName =
        value(QStringLiteral("select full_name from profiles where id = '%1'").arg(userId(QStringLiteral("super-admin")))).toStdString();
    // One typed text and the E.164 form expected for it; null means that no number is stored.
    struct Case {
        Json typed;
        Json e164;
    };
    // A number without a country prefix is read as North American: ten digits get +1, and eleven
    // starting with 1 get just the plus. A leading 00 counts like a plus, so 0044 becomes +44.
    // Empty text and null both clear the stored form, which the cases before them had filled.
    const Case cases[] = {
        {"(415) 555-2671", "+14155552671"},
        {" 1-415-555-2671 ", "+14155552671"},
        {"+44 20 7946 0958", "+442079460958"},
        {"0044 20 7946 0958", "+442079460958"},
        {"", nullptr},
        {nullptr, nullptr},
    };
    std::string before = rest("GET", path, nullptr, QStringLiteral("super-admin")).json()[0]["updated_at"].get<std::string>();
    for (const Case& number : cases) {
        SCOPED_TRACE(number.typed.dump());
        // Whoever the request names, the server writes the signed-in editor.
        const Json body{{"primary_number", number.typed}, {"secondary_number", number.typed}, {"updated_by", adminId}, {"agent_id", adminId}};
        // The outcome 1 means one row was changed. If the PATCH failed, the values read next would
        // be those of the case before.
        ASSERT_EQ(outcome(rest("PATCH", target, body, QStringLiteral("super-admin"))), 1);
        const Json stored = rest("GET", path, nullptr, QStringLiteral("super-admin")).json()[0];
        EXPECT_EQ(stored["primary_number_e164"], number.e164);
        EXPECT_EQ(stored["secondary_number_e164"], number.e164);
        // The editor is the super admin who sent the request, although "updated_by" named the
        // admin.
        EXPECT_EQ(stored["updated_by"], (Json{{"full_name", editorName}}));
        // "agent_id" is plain data of the row, so here the admin named in the body is kept.
        EXPECT_EQ(stored["agent"]["full_name"], value(QStringLiteral("select full_name from profiles where id = '%1'").arg(QString::fromStdString(adminId))).toStdString());
        // Each write must move the time stamp, also the last one, which goes from empty text to
        // null. The conditional write further down depends on this.
        EXPECT_NE(stored["updated_at"].get<std::string>(), before);
        before = stored["updated_at"].get<std::string>();
    }
    // Text that is no valid number is not stored.
    for (const char* typed : {"555-12", "212555O1O1abc"}) {
        SCOPED_TRACE(typed);
        // The first text has too few digits, the second has the letter O in place of zeros and
        // letters at its end.
        const Reply refused = rest("PATCH", target, {{"primary_number", typed}}, QStringLiteral("super-admin"));
        EXPECT_EQ(refused.status, 400) << refused.body.constData();
        EXPECT_EQ(refused.json().value("message", std::string()), "Not a dialable number");
    }

    // A write conditional on the loaded "updated_at" applies once; the second finds the row changed.
    const QString stamp = QString::fromStdString(before).replace(QLatin1Char('+'), QStringLiteral("%2B"));
    // The plus sign of the time zone is sent as %2B, because a bare plus in a query string is read
    // as a space and the filter would match nothing. The refused writes above changed nothing, so
    // the last stamp read still fits the row.
    const QString conditional = target + QStringLiteral("&updated_at=eq.") + stamp;
    EXPECT_EQ(outcome(rest("PATCH", conditional, {{"cell_highlights", {{"status", "red"}}}}, QStringLiteral("super-admin"))), 1);
    // The first write moved "updated_at", so the filter finds no row. The loser gets 0 rows and
    // not an error, and has to notice that itself.
    EXPECT_EQ(outcome(rest("PATCH", conditional, {{"cell_highlights", {{"status", "blue"}}}}, QStringLiteral("admin"))), 0);
    // The value of the first write must still be there.
    EXPECT_EQ(value(QStringLiteral("select cell_highlights::text from zelmo_clients where id = '%1'").arg(id)).toStdString(), R"({"status": "red"})");
}

// Changes a row once with fields of each kind, once in ways that must leave no trace and once
// straight in the database, and reads its history after that.
TEST_F(ClientSheetServerTest, EachChangeIsRecordedInSheetOrderWithItsAuthor) {
    // Two extra columns with the test's tag in their keys, so other tests can define their own.
    // These definitions do not belong to the fixture's year and are deleted at the end.
    client.sql(QStringLiteral("insert into zelmo_column_defs (column_key, label, sort_order) values ('zz_first_%1', 'First extra', 3), "
                              "('aa_second_%1', 'Second extra', 2)")
                   .arg(tag));
    const QString first = QStringLiteral("zz_first_") + tag;
    const QString second = QStringLiteral("aa_second_") + tag;
    // The row starts with one extra key that has a column and one, "gone", that has none.
    // Inserting it makes no history entry, as the count of 1 after the first PATCH shows.
    const QString id = row(QStringLiteral("first_name, status, extra_data"),
                           QStringLiteral("'Ann', 'Booked', '{\"%1\": \"x\", \"gone\": 1}'").arg(second));
    const QString path = QStringLiteral("zelmo_clients?id=eq.") + id;
    // Newest first, so entries[0] is the latest change in both checks below.
    const QString history = QStringLiteral("zelmo_row_history?select=changes,created_at,changed_by:profiles(full_name)&row_id=eq.%1"
                                           "&order=created_at.desc.nullslast&limit=50")
                                .arg(id);

    // Sent in another order than the sheet's; extra keys come after the system columns by their
    // column's order, unknown ones last, then the row colour.
    const Json body{{"row_color", "green"},
                    {"extra_data", {{"unknown", 5}, {second.toStdString(), "y"}, {first.toStdString(), nullptr}, {"later", nullptr}}},
                    {"status", "Confirmed"},
                    {"agent_id", userId(QStringLiteral("agent2")).toStdString()},
                    {"last_name", "Lee"},
                    {"first_name", "Ann"},
                    {"cell_highlights", {{"status", "green"}}}};
    // The "extra_data" sent replaces the old object as a whole, so "gone", which it leaves out, is
    // recorded as going from 1 to null. "first_name" is sent with its old value, and the keys sent
    // as null were absent before, so none of these appear in the entry.
    ASSERT_EQ(rest("PATCH", path, body, QStringLiteral("super-admin")).status, 200);
    Json entries = rest("GET", history, nullptr, QStringLiteral("super-admin")).json();
    ASSERT_EQ(entries.size(), 1u) << entries.dump();
    const Json expected{{"last_name", {{"from", nullptr}, {"to", "Lee"}}},
                        {"agent_id", {{"from", nullptr}, {"to", userId(QStringLiteral("agent2")).toStdString()}}},
                        {"status", {{"from", "Booked"}, {"to", "Confirmed"}}},
                        {second.toStdString(), {{"from", "x"}, {"to", "y"}}},
                        {"gone", {{"from", 1}, {"to", nullptr}}},
                        {"unknown", {{"from", nullptr}, {"to", 5}}},
                        {"row_color", {{"from", "white"}, {"to", "green"}}}};
    // Comparing the dumped text checks the order as well: the system columns, then the extra key
    // that has a column, then "gone" and "unknown", which have none, and the row colour at the
    // end.
    EXPECT_EQ(entries[0]["changes"].dump(), expected.dump());  // the order of the keys counts
    EXPECT_EQ(entries[0]["changed_by"]["full_name"],
              value(QStringLiteral("select full_name from profiles where id = '%1'").arg(userId(QStringLiteral("super-admin")))).toStdString());

    // Highlights alone, or an extra key going from absent to null, change nothing people see: no entry.
    ASSERT_EQ(rest("PATCH", path, {{"cell_highlights", Json::object()}, {"extra_data", {{"unknown", 5}, {second.toStdString(), "y"}, {"new", nullptr}}}},
                   QStringLiteral("admin"))
                  .status,
              200);
    // The server's own writes are recorded without an author.
    client.sql(QStringLiteral("update zelmo_clients set note_a = 'By the server' where id = '%1'").arg(id));
    entries = rest("GET", history, nullptr, QStringLiteral("super-admin")).json();
    // Two entries and not three: the admin's PATCH in between left none.
    ASSERT_EQ(entries.size(), 2u) << entries.dump();
    EXPECT_EQ(entries[0]["changes"].dump(), (Json{{"note_a", {{"from", nullptr}, {"to", "By the server"}}}}).dump());
    // A statement run directly on the database has no signed-in user to record.
    EXPECT_TRUE(entries[0]["changed_by"].is_null());

    // The history goes with its row.
    ASSERT_EQ(outcome(rest("DELETE", path + QStringLiteral("&select=id"), nullptr, QStringLiteral("admin"))), 1);
    // The admin's delete of the row must take both entries with it.
    EXPECT_EQ(count(QStringLiteral("select 1 from zelmo_row_history where row_id = '%1'").arg(id)), 0);
    // The backslash makes the underscore literal, as in LIKE it otherwise stands for any one
    // character. The pattern ends in the tag and so covers both column definitions.
    client.sql(QStringLiteral("delete from zelmo_column_defs where column_key like '%\\_%1'").arg(tag));
}

}  // namespace
