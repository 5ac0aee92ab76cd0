// Filling confirmation templates: the placeholder forms, one pass over the text, and the booking's values.
#include "bookings/confirmation_booking.h"
#include "bookings/merge_template.h"

#include <gtest/gtest.h>

using namespace zelmo::gateway;

namespace {

// The value of name itself holds {{agent}}, and agent has a value too. Replacing one key after the
// other would turn the first case into "Hi Renna & <Co>", so the expected text proves that
// inserted values are not scanned again.
TEST(MergeTemplateTest, FillsKnownPlaceholdersOnceAndLeavesTheRest) {
    const MergeTemplate::Values values{{QStringLiteral("name"), QStringLiteral("{{agent}} & <Co>")},
                                       {QStringLiteral("agent"), QStringLiteral("Renna")}};
    // Spaces, tabs and line breaks around a name inside the braces are ignored, so three spellings
    // of agent give Renna. Names are matched by case, and a placeholder without a value stays in
    // the text exactly as written.
    struct Case {
        const char* text;
        const char* expected;
    } const cases[] = {
        {"Hi {{name}}", "Hi {{agent}} & <Co>"},  // a value is never read as a placeholder
        {"{{ agent }}/{{agent}}/{{\n agent\t}}", "Renna/Renna/Renna"},
        {"{{Agent}} {agent} {{first-name}} {{nope}}", "{{Agent}} {agent} {{first-name}} {{nope}}"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MergeTemplate::render(QString::fromUtf8(c.text), values), QString::fromUtf8(c.expected)) << c.text;
    }
    // Only the values are escaped, before rendering, so the template's own <p> stays markup while
    // "& <Co>" becomes "&amp; &lt;Co&gt;".
    EXPECT_EQ(MergeTemplate::render(QStringLiteral("<p>{{name}}</p>"), MergeTemplate::htmlEscaped(values)),
              QStringLiteral("<p>{{agent}} &amp; &lt;Co&gt;</p>"));
    EXPECT_EQ(MergeTemplate::htmlEscaped({{QStringLiteral("k"), QStringLiteral("O'Neil \"Jr\"")}}).value(0).second,
              QStringLiteral("O&#39;Neil &quot;Jr&quot;"));
}

// Names come back without the space around them, in order of first appearance and once each: nope
// occurs twice in the second case but is listed once, while Nope counts as another name.
TEST(MergeTemplateTest, NamesThePlaceholdersAValueCannotFill) {
    const MergeTemplate::Values values{{QStringLiteral("first_name"), QStringLiteral("Mary")},
                                       {QStringLiteral("company_name"), QStringLiteral(" ")}};
    struct Case {
        const char* text;
        QStringList unfilled;
    } const cases[] = {
        {"Hi {{first_name}}, {{ first_name }}!", {}},
        {"Hi {{nope}} {{first_name}} {{nope}} {{Nope}}", {"nope", "Nope"}},
        {"{{company_name}}", {"company_name"}},  // a blank value fills nothing
        // Whatever stands between the braces is a placeholder, and one no value fills.
        {"{first_name} {{first-name}} {{ }} {{first name}} {{first_name\u200b}}",
         {"first-name", "", "first name", QString::fromUtf8("first_name\u200b")}},
        {"{first_name} }}{{", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MergeTemplate::unfilled(QString::fromUtf8(c.text), values), c.unfilled) << c.text;
    }
    // Puts the braces back around bare names, the form in which a reply's detail names them to the
    // user.
    EXPECT_EQ(MergeTemplate::listed({QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("{{a}}, {{b}}"));
}

// The client is addressed by the name as typed, tidied only when typed all in one case.
TEST(ConfirmationBookingTest, NamesKeepTheCapitalsTyped) {
    // "john  smith" and "MARY O'NEIL" are in one case, so each word is capitalised, also after an
    // apostrophe, and double spaces shrink to one. "Ann McDonald" mixes cases and must stay, since
    // the same tidying could lose the inner capital.
    struct Case {
        const char* typed;
        const char* name;
        const char* firstName;
    } const cases[] = {
        {"QA-B Tester", "QA-B Tester", "QA-B"},
        {"john  smith", "John Smith", "John"},
        {"MARY O'NEIL", "Mary O'Neil", "Mary"},
        {"Ann McDonald", "Ann McDonald", "Ann"},
    };
    for (const Case& c : cases) {
        ConfirmationBooking booking;
        booking.name = QString::fromUtf8(c.typed);
        // The two lists name the same full name differently: name for e-mail, customer_name for
        // SMS. Both must get the tidied form.
        const MergeTemplate::Values email = booking.emailValues({});
        const MergeTemplate::Values sms = booking.smsValues({});
        EXPECT_EQ(MergeTemplate::render(QStringLiteral("{{name}}|{{first_name}}"), email),
                  QStringLiteral("%1|%2").arg(QString::fromUtf8(c.name), QString::fromUtf8(c.firstName)));
        EXPECT_EQ(MergeTemplate::render(QStringLiteral("{{customer_name}}|{{first_name}}"), sms),
                  QStringLiteral("%1|%2").arg(QString::fromUtf8(c.name), QString::fromUtf8(c.firstName)));
    }
}

TEST(ConfirmationBookingTest, ValuesAreReadableTexts) {
    ConfirmationBooking booking;
    // Each run of white space, the line break included, must end as one space, because the name
    // also goes into a one-line mail subject.
    booking.name = QStringLiteral("  Mary   Ann\r\nSmith ");
    booking.number = QStringLiteral("(212) 555-0142");
    booking.scheduleDate = QDate(2026, 8, 1);
    booking.scheduleTime = QStringLiteral("13:30:00");
    booking.confirmedAt = QDateTime(QDate(2026, 8, 3), QTime(23, 0), Qt::UTC);
    // Returns a marker for an absent key, so that a key present with an empty value, such as age
    // below, can be told from one that is not in the list at all.
    const auto value = [](const MergeTemplate::Values& values, const char* key) {
        for (const auto& [name, text] : values) {
            if (name == QLatin1String(key)) {
                return text;
            }
        }
        return QStringLiteral("<missing>");
    };
    const MergeTemplate::Values email = booking.emailValues(QStringLiteral("ZELMO BPO"));
    EXPECT_EQ(email.size(), 17);
    EXPECT_EQ(value(email, "name"), QStringLiteral("Mary Ann Smith"));
    EXPECT_EQ(value(email, "first_name"), QStringLiteral("Mary"));
    // Everything after the first word counts as the last name, so a middle name lands here.
    EXPECT_EQ(value(email, "last_name"), QStringLiteral("Ann Smith"));
    EXPECT_EQ(value(email, "schedule_date"), QStringLiteral("August 1, 2026"));
    EXPECT_EQ(value(email, "schedule_time"), QStringLiteral("1:30 PM"));
    EXPECT_EQ(value(email, "confirmed_date"), QStringLiteral("August 3, 2026"));
    EXPECT_EQ(value(email, "number"), QStringLiteral("(212) 555-0142"));  // no E.164 form: as typed
    EXPECT_EQ(value(email, "age"), QString());

    // The same booking is changed before the SMS values are built: the E.164 form now wins over
    // the number as typed, and a time that cannot be read as one is passed on unchanged.
    booking.numberE164 = QStringLiteral("+12125550142");
    booking.scheduleTime = QStringLiteral("after lunch");
    const MergeTemplate::Values sms = booking.smsValues(QStringLiteral("ZELMO BPO"));
    EXPECT_EQ(sms.size(), 9);
    EXPECT_EQ(value(sms, "phone_number"), QStringLiteral("+12125550142"));
    EXPECT_EQ(value(sms, "appointment_time"), QStringLiteral("after lunch"));
    EXPECT_EQ(value(sms, "company_name"), QStringLiteral("ZELMO BPO"));
}

}  // namespace
