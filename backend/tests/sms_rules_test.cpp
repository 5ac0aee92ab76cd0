// The rules of a text message's body hold alike on the composer (the same library), in "send-sms" and on
// the table its messages are stored in: at most ten segments counted as carriers bill them, and no
// template placeholder left, whatever stands between the braces.
#include "sms_backend_fixture.h"

#include <fields/placeholders.h>
#include <sms/sms_segments.h>

#include <QString>

using zelmo::Json;
using zelmo::Placeholders;
using zelmo::SmsSegments;
using zelmo::backend_tests::Reply;
using zelmo::backend_tests::SmsBackendTest;

namespace {

enum class Verdict { sendable, tooLong, placeholder, other };

std::ostream& operator<<(std::ostream& out, Verdict verdict) {
    static const char* names[] = {"sendable", "too long", "placeholder", "other"};
    return out << names[static_cast<int>(verdict)];
}

class SmsRulesTest : public SmsBackendTest {
protected:
    // The composer's verdict: its length line and its left-over placeholders, both from the shared rules.
    static Verdict composer(const QString& body) {
        if (!SmsSegments::fits(body)) {
            return Verdict::tooLong;
        }
        return Placeholders::any(QStringView(body)) ? Verdict::placeholder : Verdict::sendable;
    }

    // The table's verdict on an outgoing row that the server writes (as the database's owner), read from
    // the refusal's hint; a row that goes in is rolled back.
    Verdict table(const QString& body) const {
        const QString hint = value(QStringLiteral(R"sql(
            create function pg_temp.verdict(p_body text) returns text language plpgsql as $f$
            declare
              v_hint text;
            begin
              insert into public.sms_logs (direction, to_number, body, status) values ('outbound', '%1', p_body, 'queued');
              raise exception 'stored' using hint = 'stored';
            exception when others then
              get stacked diagnostics v_hint = pg_exception_hint;
              return v_hint;
            end $f$;
            select pg_temp.verdict($body$%2$body$))sql")
                                       .arg(number(90), body));
        if (hint == QLatin1String("stored")) {
            return Verdict::sendable;
        }
        if (hint == QLatin1String("sms_too_long")) {
            return Verdict::tooLong;
        }
        return hint == QLatin1String("sms_placeholder") ? Verdict::placeholder : Verdict::other;
    }

    // What "send-sms" does with it.
    Verdict sendSms(const QString& body, int n) {
        providerTakes(QStringLiteral("prov-%1-%2").arg(tag).arg(n));
        const Reply reply = send(Json{{"to", number(91).toStdString()}, {"body", body.toStdString()}}, QStringLiteral("agent"));
        const Json answer = reply.json();
        if (reply.status == 400 && answer.value("error", "") == SmsSegments::kTooLong) {
            return Verdict::tooLong;
        }
        if (reply.status == 200 && answer.value("sent", 0) == 1) {
            return Verdict::sendable;
        }
        const Json results = answer.value("results", Json::array());
        const std::string reason = results.empty() ? std::string() : results[0].value("reason", "");
        return reason.starts_with("The message still holds") ? Verdict::placeholder : Verdict::other;
    }
};

TEST_F(SmsRulesTest, TheComposerSendSmsAndTheTableRefuseTheSameBodies) {
    companyNumber(1, QStringLiteral("agent"));
    const QString emoji = QStringLiteral(u"\U0001F600");
    const struct {
        const char* what;
        QString body;
        Verdict verdict;
    } cases[] = {
        {"ten GSM segments", QString(1530, u'a'), Verdict::sendable},
        {"a character past them", QString(1531, u'a'), Verdict::tooLong},
        {"an extension character costs two", QString(1529, u'a') + QStringLiteral(u"€"), Verdict::tooLong},
        {"ten UCS-2 segments", QString(670, u'ж'), Verdict::sendable},
        {"one past them", QString(671, u'ж'), Verdict::tooLong},
        {"one emoji makes the whole text UCS-2", QString(669, u'a') + emoji, Verdict::tooLong},
        {"an emoji takes two units", QString(668, u'a') + emoji, Verdict::sendable},
        {"single braces", QStringLiteral("Reply {YES} or {NO}"), Verdict::sendable},
        {"a word", QStringLiteral("Hi {{first_name}}"), Verdict::placeholder},
        {"a space inside", QStringLiteral("Hi {{first name}}"), Verdict::placeholder},
        {"a dotted name", QStringLiteral("Hi {{contact.first_name}}"), Verdict::placeholder},
        {"a dash", QStringLiteral("Hi {{first-name}}"), Verdict::placeholder},
        {"nothing", QStringLiteral("Hi {{}}"), Verdict::placeholder},
        {"a blank", QStringLiteral("Hi {{ }}"), Verdict::placeholder},
        {"another script", QStringLiteral(u"Hi {{名前}}"), Verdict::placeholder},
        {"a zero-width space", QStringLiteral(u"Hi {{first_name\u200B}}"), Verdict::placeholder},
        {"too long and a placeholder", QString(1600, u'a') + QStringLiteral("{{x}}"), Verdict::tooLong},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(composer(c.body), c.verdict);
        EXPECT_EQ(table(c.body), c.verdict);
        EXPECT_EQ(sendSms(c.body, ++n), c.verdict);
    }
}

}  // namespace
