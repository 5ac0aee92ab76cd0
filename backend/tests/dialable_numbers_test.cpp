// Numbers that are no valid phone number are refused on every table a client writes numbers to, and
// no E.164 form is ever made up from one; rows stored before keep their text with no E.164 form.
#include "bookings_fixture.h"

#include <functional>

using zelmo::Json;
using zelmo::backend_tests::BookingsTest;
using zelmo::backend_tests::Reply;

namespace {

class DialableNumbersTest : public BookingsTest {
protected:
    static void expectRefused(const Reply& reply, const char* column) {
        EXPECT_EQ(reply.status, 400) << reply.body.constData();
        EXPECT_EQ(reply.json().value("code", std::string()), "23514") << reply.body.constData();
        EXPECT_EQ(reply.json().value("message", std::string()), "Not a dialable number") << reply.body.constData();
        EXPECT_EQ(reply.json().value("details", std::string()), column) << reply.body.constData();
    }
};

// The same table of texts the application's own check reads (DialableNumber).
TEST_F(DialableNumbersTest, AClientsNumberIsStoredAsItsValidE164OrRefused) {
    const std::string agent = userId(QStringLiteral("agent")).toStdString();
    const std::string categoryId = category().toStdString();
    const std::string uk = "+44 20 7946 0" + tag.right(3).toStdString();
    const struct {
        std::string typed;
        std::optional<std::string> e164;  // none: refused
    } cases[] = {
        {typed(1).toStdString(), number(1).toStdString()},
        {"1 " + number(2).mid(2).toStdString(), number(2).toStdString()},
        {uk, "+442079460" + tag.right(3).toStdString()},
        {"212555O1O1abc safe cl", std::nullopt},  // letters for zeros, and a note
        {"2125O5O1O7", std::nullopt},             // keypad letters would make a valid number of it
        {"555 014 2277", std::nullopt},           // no such area code
        {"1234567890", std::nullopt},
        {"+21255511", std::nullopt},
        {"+999 1234567", std::nullopt},
        {"12345", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A contact's number, and the same text as a booking's number.
        const Reply contact = rest("POST", QStringLiteral("contacts?select=phone_mobile,phone_mobile_e164"),
                                   {{"full_name", "Dial " + tag.toStdString()}, {"phone_mobile", c.typed}}, QStringLiteral("agent"));
        const Reply booking = rest("POST", QStringLiteral("bookings?select=number,number_e164"),
                                   {{"category_id", categoryId}, {"agent_id", agent}, {"name", "Dial " + tag.toStdString()},
                                    {"number", c.typed}},
                                   QStringLiteral("agent"));
        if (!c.e164) {
            expectRefused(contact, "phone_mobile");
            expectRefused(booking, "number");
            continue;
        }
        ASSERT_EQ(contact.status, 201) << contact.body.constData();
        EXPECT_EQ(contact.json()[0]["phone_mobile_e164"], *c.e164);
        ASSERT_EQ(booking.status, 201) << booking.body.constData();
        EXPECT_EQ(booking.json()[0]["number_e164"], *c.e164);
    }
    client.sql(QStringLiteral("delete from contacts where full_name = 'Dial %1'").arg(tag));
}

// A row the server stored with text that is no number stays readable and editable; it has no E.164
// form, so nothing dials or texts it, and a client cannot change its number to another such text.
TEST_F(DialableNumbersTest, AStoredUndialableNumberHasNoE164FormAndStaysEditable) {
    const QString id = contact(QStringLiteral("full_name, phone_primary"), QStringLiteral("'Typo %1', '212555O1O1abc'").arg(tag));
    EXPECT_EQ(value(QStringLiteral("select coalesce(phone_primary_e164, 'null') from contacts where id = '%1'").arg(id)),
              QStringLiteral("null"));
    EXPECT_EQ(value(QStringLiteral("select coalesce(internal.to_e164(phone_primary), 'null') from contacts where id = '%1'").arg(id)),
              QStringLiteral("null"));
    const QString path = QStringLiteral("contacts?select=phone_primary,phone_primary_e164&id=eq.") + id;
    const Reply renamed = rest("PATCH", path, {{"full_name", "Typo kept " + tag.toStdString()}}, QStringLiteral("agent"));
    ASSERT_EQ(renamed.status, 200) << renamed.body.constData();
    EXPECT_EQ(renamed.json()[0]["phone_primary"], "212555O1O1abc");
    EXPECT_TRUE(renamed.json()[0]["phone_primary_e164"].is_null());
    expectRefused(rest("PATCH", path, {{"phone_primary", "212555O1O1"}}, QStringLiteral("agent")), "phone_primary");
    const Reply mended = rest("PATCH", path, {{"phone_primary", typed(5).toStdString()}}, QStringLiteral("agent"));
    ASSERT_EQ(mended.status, 200) << mended.body.constData();
    EXPECT_EQ(mended.json()[0]["phone_primary_e164"], number(5).toStdString());
}

// The routing form's forwarding number is refused the same way.
TEST_F(DialableNumbersTest, AForwardingNumberMustBeDialable) {
    const QString id = value(QStringLiteral("insert into phone_numbers (phone_number, status) values ('%1', 'active') returning id").arg(number(9)));
    const QString path = QStringLiteral("phone_numbers?select=forward_number&id=eq.") + id;
    expectRefused(rest("PATCH", path, {{"routing_type", "forward"}, {"forward_number", "+15550100001"}}, QStringLiteral("super-admin")),
                  "forward_number");
    const Reply kept = rest("PATCH", path, {{"routing_type", "forward"}, {"forward_number", number(8).toStdString()}},
                            QStringLiteral("super-admin"));
    ASSERT_EQ(kept.status, 200) << kept.body.constData();
    EXPECT_EQ(kept.json()[0]["forward_number"], number(8).toStdString());
    client.sql(QStringLiteral("delete from phone_numbers where id = '%1'").arg(id));
}

// The rule holds on every column that keeps a number and on every way a client reaches it: a plain
// insert, an upsert, a filtered update, and a procedure that runs with its owner's rights.
TEST_F(DialableNumbersTest, EveryPathToANumberColumnMeetsTheRule) {
    const QString line = value(QStringLiteral("insert into phone_numbers (phone_number, status) values ('%1', 'active') returning id").arg(number(7)));
    const auto lead = [&](const std::string& phone, const std::string& email) {
        return Json{{"p_full_name", "Lead " + tag.toStdString()}, {"p_phone", phone}, {"p_email", email}, {"p_notes", nullptr}};
    };
    const std::string own = userId(QStringLiteral("agent")).toStdString();
    const struct {
        const char* what;
        std::function<Reply()> write;
        const char* column;
    } paths[] = {
        {"member lead procedure, letters for zeros",
         [&] { return rpc("create_private_member_lead", lead("212555O1O1abc", ""), QStringLiteral("member")); }, "phone_primary"},
        {"member lead procedure, no such number",
         [&] { return rpc("create_private_member_lead", lead("+15550001111", ""), QStringLiteral("member")); }, "phone_primary"},
        {"member lead procedure, short", [&] { return rpc("create_private_member_lead", lead("12ab", ""), QStringLiteral("member")); },
         "phone_primary"},
        {"a line added",
         [&] { return rest("POST", QStringLiteral("phone_numbers"), {{"phone_number", "+99912345678"}}, QStringLiteral("super-admin")); },
         "phone_number"},
        {"a line upserted",
         [&] {
             return rest("POST", QStringLiteral("phone_numbers?on_conflict=phone_number"), Json::array({{{"phone_number", "+15550001111"}}}),
                         QStringLiteral("super-admin"));
         },
         "phone_number"},
        {"a line renumbered",
         [&] {
             return rest("PATCH", QStringLiteral("phone_numbers?status=eq.active&id=eq.") + line, {{"phone_number", "+99912345678"}},
                         QStringLiteral("super-admin"));
         },
         "phone_number"},
        {"a person's contact number",
         [&] {
             return rest("PATCH", QStringLiteral("profiles?id=eq.") + QString::fromStdString(own), {{"contact_number", "212555O1O1abc"}},
                         QStringLiteral("super-admin"));
         },
         "contact_number"},
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.what);
        expectRefused(path.write(), path.column);
    }
    EXPECT_EQ(count(QStringLiteral("select 1 from contacts where full_name = 'Lead %1'").arg(tag)), 0);
    EXPECT_EQ(value(QStringLiteral("select phone_number from phone_numbers where id = '%1'").arg(line)), number(7));

    // The same procedure takes a valid number, and refuses an e-mail that is no address.
    const Reply badEmail = rpc("create_private_member_lead", lead(typed(6).toStdString(), "not-an-email"), QStringLiteral("member"));
    EXPECT_EQ(badEmail.status, 400) << badEmail.body.constData();
    EXPECT_EQ(badEmail.json().value("message", std::string()), "Enter a valid email address") << badEmail.body.constData();
    const Reply made = rpc("create_private_member_lead", lead(typed(6).toStdString(), "lead@example.com"), QStringLiteral("member"));
    EXPECT_EQ(made.status, 200) << made.body.constData();
    const Reply valid = rest("PATCH", QStringLiteral("profiles?id=eq.") + QString::fromStdString(own), {{"contact_number", typed(4).toStdString()}},
                             QStringLiteral("super-admin"));
    EXPECT_EQ(valid.status / 100, 2) << valid.body.constData();
    client.sql(QStringLiteral("delete from contacts where full_name = 'Lead %1'; delete from phone_numbers where id = '%2'; "
                              "update profiles set contact_number = null where id = '%3'")
                   .arg(tag, line, QString::fromStdString(own)));
}

}  // namespace
