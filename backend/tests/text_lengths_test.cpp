// Free text has a length fitting its use whatever the client sends: a write one character past a
// column's limit is refused with the check that names the column, one at the limit is stored; an
// extension is digits.
#include "contacts_leads_fixture.h"

#include "supabase_testing/backend_database.h"

#include <fields/extension_rule.h>

#include <QUuid>

namespace zelmo::backend_tests {
namespace {

class TextLengthsTest : public ContactsLeadsTest {
protected:
    void TearDown() override {
        if (!tag.isEmpty()) {
            for (const char* table : {"holidays", "ring_groups", "booking_categories", "sms_templates"}) {
                client.sql(QStringLiteral("delete from %1 where name like '%2%'").arg(QLatin1String(table), tag));
            }
        }
        ContactsLeadsTest::TearDown();
    }

    // `characters` long, starting with this test's tag so that the row is found and removed.
    std::string tagged(int characters) const {
        return (tag + QString(characters - tag.size(), u'x')).toStdString();
    }
};

TEST_F(TextLengthsTest, AWritePastAColumnsLimitIsRefusedByNameAndOneAtTheLimitIsStored) {
    struct Case {
        const char* table;
        const char* column;
        int limit;
        Json others;  // what the row needs besides the text
    };
    const Case cases[] = {
        {"holidays", "name", 100, {{"holiday_date", "2031-05-06"}}},
        {"ring_groups", "name", 100, Json::object()},
        {"booking_categories", "name", 100, Json::object()},
        {"sms_templates", "name", 100, {{"body", "Hi"}}},
        {"contacts", "full_name", 500, Json::object()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        Json row = c.others;
        row[c.column] = tagged(c.limit + 1);
        const QString insert = QLatin1String(c.table) + QStringLiteral("?select=id");
        const Reply refused = rest("POST", insert, row, QStringLiteral("super-admin"));
        EXPECT_EQ(refused.status, 400) << refused.body.constData();
        EXPECT_EQ(text(refused.json(), "code"), "23514");
        EXPECT_NE(text(refused.json(), "message").find(std::string(c.table) + "_" + c.column + "_length"), std::string::npos)
            << refused.body.constData();

        row[c.column] = tagged(c.limit);
        EXPECT_EQ(outcome(rest("POST", insert, row, QStringLiteral("super-admin"))), 1);
    }
    // A template body: ten segments of a text, and not a character more.
    const Json body{{"name", tagged(10)}, {"body", std::string(1531, 'b')}};
    const Reply refused = rest("POST", QStringLiteral("sms_templates?select=id"), body, QStringLiteral("super-admin"));
    EXPECT_NE(text(refused.json(), "message").find("sms_templates_body_length"), std::string::npos) << refused.body.constData();
}

TEST_F(TextLengthsTest, AnExtensionIsTwoToSixDigits) {
    const QString email = testing::BackendDatabase::createAccount(QUuid::createUuid().toString(QUuid::Id128),
                                                                  tag + QStringLiteral(" Extension"), QStringLiteral("agent"));
    const QString id = value(QStringLiteral("select id from profiles where email = '%1'").arg(email));
    const struct {
        QString extension;
        bool stored;
    } cases[] = {{QStringLiteral("12ab12ab"), false}, {QStringLiteral("1234567"), false}, {QStringLiteral("7"), false},
                 {QStringLiteral("20 1"), false},    {QStringLiteral(u"١٢٣"), false},     {QStringLiteral(u"１２３"), false},
                 {QStringLiteral("9") + tag, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension.toStdString());
        // The user form's check and the table's are one rule.
        EXPECT_EQ(!ExtensionRule::problem(c.extension), c.stored);
        client.sql(QStringLiteral("update profiles set extension = '%1' where id = '%2'").arg(c.extension, id));
        const QString now = value(QStringLiteral("select coalesce(extension, '') from profiles where id = '%1'").arg(id));
        EXPECT_EQ(now == c.extension, c.stored) << now.toStdString();
    }
    client.sql(QStringLiteral("delete from auth.users where email = '%1'").arg(email));
}

}  // namespace
}  // namespace zelmo::backend_tests
