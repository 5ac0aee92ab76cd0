// The booking confirmation function end to end: real SMTP (STARTTLS, TLS, AUTH) to a capture server,
// SMS through the telephony stand-in, and the states and log rows it leaves.
#include "booking_confirmation_fixture.h"

#include <gtest/gtest.h>

#include <QTcpServer>

#include <functional>
#include <memory>

namespace zelmo::backend_tests {
namespace {

class BookingConfirmationTest : public ConfirmationTest {
protected:
    // Returns the parsed body for a success and a refusal alike; pass `status` to tell them apart.
    // The default caller is an admin, whom the function accepts.
    Json confirm(const QString& bookingId, bool skipSms = false, const QString& caller = kAdmin, int* status = nullptr) {
        const Reply reply = fixture->invoke(Json{{"booking_id", bookingId.toStdString()}, {"skip_sms", skipSms}}, caller);
        if (status) {
            *status = reply.status;
        }
        return reply.json();
    }
};

TEST_F(BookingConfirmationTest, AConfirmedBookingIsMailedWithEscapedValuesTextedAndLogged) {
    const QString category = fixture->category(true, true);
    // Markup and a line break in the client's name must stay text: escaped in the body, one line in the subject.
    const QString id = fixture->booking(category, kAgent,
                                        QStringLiteral("name = E'Corwin \"Cory\" <b>Halvey</b>\\r\\nBcc: spy@example.com'"));
    // The reference is read back from the row because the subject and the SMS text carry it, and
    // the SMS is found by it further down.
    const std::string reference = fixture->value(QStringLiteral("select reference from bookings where id = '%1'").arg(id)).toStdString();

    int status = 0;
    const Json reply = confirm(id, false, kAdmin, &status);
    EXPECT_EQ(status, 200) << reply.dump();
    EXPECT_EQ(reply, (Json{{"reference", reference},
                           {"email", {{"status", "sent"}, {"detail", nullptr}}},
                           {"sms", {{"status", "sent"}, {"detail", nullptr}}}}));

    const Json mails = fixture->capture.messages();
    ASSERT_EQ(mails.size(), 1u);
    const Json& mail = mails[0];
    EXPECT_FALSE(mail["tls"].is_null());
    EXPECT_EQ(mail["auth_login"], ConfirmationFixture::kSmtpLogin);
    // The bcc address must be among the envelope's recipients to get its copy, while the header
    // check below makes sure that the other recipients cannot see it.
    EXPECT_EQ(mail["rcpt_to"], (Json{"corwin@example.com", "cc@zelmo.local", "bcc@zelmo.local"}));
    EXPECT_EQ(mail["headers"]["Cc"], "cc@zelmo.local");
    EXPECT_EQ(mail["headers"]["Reply-To"], "replies@zelmo.local");
    EXPECT_EQ(mail["headers"]["From"], "Zelmo Desk <desk@zelmo.local>");
    EXPECT_EQ(mail["headers"]["Subject"], "Booking " + reference + " for Corwin \"Cory\" <b>Halvey</b> Bcc: spy@example.com");
    ASSERT_EQ(mail["parts"].size(), 2u);
    EXPECT_EQ(mail["parts"][0]["content_type"], "text/plain");
    EXPECT_EQ(mail["parts"][1]["content_type"], "text/html");
    EXPECT_EQ(text(mail["parts"][1], "text"),
              "<p>Dear Corwin &quot;Cory&quot; &lt;b&gt;Halvey&lt;/b&gt; Bcc: spy@example.com, see you August 1, 2026 at 1:30 PM EST."
              "</p><p>Zelmo Desk</p>");
    const QByteArray raw = fixture->capture.rawMessages().value(0);
    // Cuts at the first blank line, where the headers end. The search includes the preceding line
    // feed, as the subject rightly contains "Bcc:" in the middle of its line.
    const QByteArray head = raw.left(raw.indexOf("\r\n\r\n"));
    EXPECT_FALSE(head.contains("\nBcc:"));
    EXPECT_FALSE(raw.contains(ConfirmationFixture::kSmtpPassword));

    Json sms;
    for (const Json& message : fixture->standInMessages()) {
        if (text(message, "text").find(reference) != std::string::npos) {
            sms = message;
        }
    }
    EXPECT_EQ(text(sms, "from"), "+12125550111");  // the agent's own line
    EXPECT_EQ(text(sms, "to"), "+12125550142");
    EXPECT_EQ(text(sms, "text"), "Hi Corwin, booking " + reference + " on August 1, 2026.");

    EXPECT_EQ(fixture->states(id), (Json{{"email_status", "sent"}, {"sms_status", "sent"}}));
    const Json logs = fixture->emailLogs(id);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0]["status"], "sent");
    EXPECT_EQ(logs[0]["attempt"], 1);
    EXPECT_EQ(logs[0]["sent"], true);
    EXPECT_EQ(logs[0]["recipient"], "corwin@example.com");

    // Again over TLS from the first byte, without the SMS: a second attempt, the SMS state kept.
    fixture->useMailServer(fixture->capture.tlsPort(), QStringLiteral("ssl"));
    // A booking already mailed may be mailed again. With skip_sms the reply has no "sms" key at
    // all, and the stored sms_status keeps the "sent" of the first call.
    const Json again = confirm(id, true);
    EXPECT_EQ(again, (Json{{"reference", reference}, {"email", {{"status", "sent"}, {"detail", nullptr}}}}));
    ASSERT_EQ(fixture->capture.messages().size(), 2u);
    EXPECT_FALSE(fixture->capture.messages()[1]["tls"].is_null());
    EXPECT_EQ(fixture->emailLogs(id).back()["attempt"], 2);
    EXPECT_EQ(fixture->states(id), (Json{{"email_status", "sent"}, {"sms_status", "sent"}}));
}

// Each case breaks one thing, then checks that the reply, the booking's two states and the e-mail
// log tell the same story. E-mail and SMS are independent: a failed mail still leaves the SMS
// "sent", and the reverse.
TEST_F(BookingConfirmationTest, EveryFailureEndsInAStoredStateWithItsReason) {
    // Listening and closing again yields a port number that was free a moment ago, so a connection
    // to it is refused at once instead of running into a time limit.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const int downPort = closed.serverPort();
    closed.close();
    MailCaptureProcess stalled({{}, true});  // no login needed: without encryption none is sent
    ASSERT_TRUE(stalled.running());

    // The defaults describe a confirmed booking for which everything works, so a case names only
    // what differs. Designated initializers must follow the order of the members, so a new
    // member's place matters. An empty detail matches any text, because searching for an empty
    // string finds it at position 0.
    struct Case {
        const char* what;
        // Runs after the settings are reset and the booking is made, right before the call.
        std::function<void()> arrange = [] {};
        bool emailTemplate = true;
        bool smsTemplate = true;
        QString agent = kAgent;
        QString columns = {};
        QString caller = kAdmin;
        int status = 200;
        const char* error = "";  // the refusal's text, when the function refuses
        const char* email = "sent";
        const char* emailDetail = "";  // part of the reply's detail
        const char* sms = "sent";
        const char* smsDetail = "";
        const char* emailTail = "";  // added to the end of the templates
        const char* smsTail = "";
        // False only where unfilled placeholders stop the mail, which leaves no log row. A missing
        // password or switched-off sending keeps it true: those cases expect one row, with the
        // status "not_sent".
        bool mailed = true;  // an attempt at the mail server was made (with a template and a call)
    };
    ConfirmationFixture& f = *fixture;
    // In the unknown-placeholder case schedule_date is reported for the SMS only, since it is an
    // e-mail name that the SMS values lack. In the case after it, an empty from_name leaves
    // company_name blank. The e-mail fails there without an added tail, as its template already
    // uses that name, while the SMS needs the tail to fail.
    const Case cases[] = {
        {.what = "wrong password", .arrange = [&] { f.setSmtpPassword(QByteArray("not-the-password")); },
         .email = "failed", .emailDetail = "Login denied"},
        {.what = "no password secret", .arrange = [&] { f.setSmtpPassword(std::nullopt); },
         .email = "not_sent", .emailDetail = "SMTP_PASSWORD"},
        {.what = "sending switched off", .arrange = [&] { f.useMailServer(f.capture.port(), QStringLiteral("tls"), false); },
         .email = "not_sent", .emailDetail = "switched off"},
        {.what = "rejected recipient", .columns = QStringLiteral("email = 'reject-client@example.com'"),
         .email = "failed", .emailDetail = "550"},
        {.what = "mail server down", .arrange = [&] { f.useMailServer(downPort, QStringLiteral("tls")); },
         .email = "failed", .emailDetail = "connect"},
        {.what = "mail server stalls", .arrange = [&] { f.useMailServer(stalled.port(), QStringLiteral("none")); },
         .email = "failed", .emailDetail = "timed out"},
        {.what = "provider refuses", .arrange = [&] { f.scriptStandInStatuses("[422]"); },
         .sms = "failed", .smsDetail = "422"},
        {.what = "no templates", .emailTemplate = false, .smsTemplate = false,
         .email = "not_sent", .emailDetail = "No active e-mail template", .sms = "not_sent", .smsDetail = "No active SMS template"},
        {.what = "no valid client number", .columns = QStringLiteral("number = '12'"),
         .sms = "not_sent", .smsDetail = "no valid phone number"},
        {.what = "no number to send from", .arrange = [&] { f.pauseCompanyNumbers(); }, .agent = QStringLiteral("agent2@zelmo.local"),
         .sms = "not_sent", .smsDetail = "No active company number"},
        {.what = "placeholders no field knows", .email = "not_sent", .emailDetail = "cannot fill: {{nope}}.", .sms = "not_sent",
         .smsDetail = "cannot fill: {{schedule_date}}, {{x}}.", .emailTail = " {{nope}}", .smsTail = " {{ schedule_date }} {{x}}", .mailed = false},
        {.what = "a value the booking lacks", .arrange = [&] { f.owner.sql(QStringLiteral("update smtp_settings set from_name = ''")); },
         .email = "not_sent", .emailDetail = "The e-mail template has placeholders this booking cannot fill: {{company_name}}.",
         .sms = "not_sent", .smsDetail = "The SMS template has placeholders this booking cannot fill: {{company_name}}.",
         .smsTail = " {{company_name}}", .mailed = false},
        {.what = "not confirmed", .columns = QStringLiteral("booking_status = 'pending', confirmed_at = null"), .status = 409,
         .error = "This booking is not confirmed.", .email = "not_sent", .sms = "not_sent"},
        {.what = "agent caller", .caller = kAgent, .status = 403, .error = "Only supervisors", .email = "not_sent", .sms = "not_sent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes what the previous case may have changed: the port, the encryption, the active
        // flag and the password. Without this, "wrong password" would also fail the mails of later
        // cases.
        f.useMailServer(f.capture.port(), QStringLiteral("tls"));
        f.setSmtpPassword(QByteArray(ConfirmationFixture::kSmtpPassword));
        // A fresh category and booking for each case keep the log rows and states of one case out
        // of the next.
        const QString category = f.category(c.emailTemplate, c.smsTemplate);
        f.appendToTemplates(category, QString::fromUtf8(c.emailTail), QString::fromUtf8(c.smsTail));
        const QString id = f.booking(category, c.agent, c.columns);
        c.arrange();
        int status = 0;
        const Json reply = confirm(id, false, c.caller, &status);
        // Comes before the checks because the ASSERT below can leave the test early. It runs for
        // every case, also those that paused nothing.
        f.resumeCompanyNumbers();
        EXPECT_EQ(status, c.status) << reply.dump();
        // A refusal carries only an error text, so the e-mail and SMS parts are looked at for
        // status 200 alone.
        if (c.status != 200) {
            EXPECT_NE(text(reply, "error").find(c.error), std::string::npos) << reply.dump();
        } else {
            EXPECT_EQ(reply["email"]["status"], c.email) << reply.dump();
            EXPECT_NE(text(reply["email"], "detail").find(c.emailDetail), std::string::npos) << reply.dump();
            EXPECT_EQ(reply["sms"]["status"], c.sms) << reply.dump();
            EXPECT_NE(text(reply["sms"], "detail").find(c.smsDetail), std::string::npos) << reply.dump();
        }
        // Checked for refusals too: after a 403 or 409 both states must still be "not_sent", which
        // shows that the call was turned down before it marked anything.
        EXPECT_EQ(f.states(id), (Json{{"email_status", c.email}, {"sms_status", c.sms}}));
        const Json logs = f.emailLogs(id);
        // A log row for each attempt at a mail server, none when there was no template or no call.
        const bool attempted = c.status == 200 && c.emailTemplate && c.mailed;
        // Has to be an ASSERT, since logs[0] is read next and must exist.
        ASSERT_EQ(logs.size(), attempted ? 1u : 0u);
        if (attempted) {
            EXPECT_EQ(logs[0]["status"], c.email);
            EXPECT_NE(text(logs[0], "error_message").find(c.emailDetail), std::string::npos);
        }
    }
    // The password never reaches a reply, a row or the capture.
    EXPECT_EQ(f.value(QStringLiteral("select count(*) from email_logs where error_message like '%%1%'")
                          .arg(QLatin1String(ConfirmationFixture::kSmtpPassword))),
              QStringLiteral("0"));
}

// Two refusals come first, one for the caller's role and one for the recipient, and the capture
// must be empty after both. Only then is a mail let through, so that its count of 1 is exact.
TEST_F(BookingConfirmationTest, TestMailIsForSuperAdminsToTheirOwnAddressAndAnswersTheReason) {
    const Json body{{"test_recipient", kSuperAdmin.toStdString()}, {"preview_category_id", nullptr}};
    const Reply byAdmin = fixture->invoke(Json{{"test_recipient", kAdmin.toStdString()}}, kAdmin);
    EXPECT_EQ(byAdmin.status, 403);
    const Reply toSomeoneElse = fixture->invoke(Json{{"test_recipient", "confirmation-test-1@zelmo.local"}}, kSuperAdmin);
    EXPECT_EQ(toSomeoneElse.status, 403);
    EXPECT_EQ(text(toSomeoneElse.json(), "error"), "A test e-mail can only be sent to your own address.");
    EXPECT_TRUE(fixture->capture.messages().empty());

    // The address is compared with the caller's own without regard to case, but the mail goes to
    // it as typed, and to no cc or bcc.
    const Reply sent = fixture->invoke(Json{{"test_recipient", "Super-Admin@Zelmo.local"}}, kSuperAdmin);
    EXPECT_EQ(sent.status, 200);
    EXPECT_EQ(sent.json(), (Json{{"status", "sent"}}));
    ASSERT_EQ(fixture->capture.messages().size(), 1u);
    EXPECT_EQ(fixture->capture.messages()[0]["rcpt_to"], Json{"Super-Admin@Zelmo.local"});

    fixture->useMailServer(fixture->capture.port(), QStringLiteral("tls"), false);
    // Switched-off mail is answered with status 200 and an "error" in the body, unlike the 403
    // refusals, so a caller has to read the body to know whether the mail went out.
    const Reply off = fixture->invoke(body, kSuperAdmin);
    EXPECT_EQ(off.status, 200);
    EXPECT_EQ(off.json(), (Json{{"error", "Outgoing mail is switched off."}}));
}

// The booking is created with both states at "sending", as a process that stopped between marking
// and finishing would leave it.
TEST_F(BookingConfirmationTest, AnInterruptedConfirmationIsRefusedUntilTheStartSweepFailsIt) {
    const QString id = fixture->booking(fixture->category(true, true), kAgent,
                                        QStringLiteral("email_status = 'sending', sms_status = 'sending'"));
    int status = 0;
    const Json reply = confirm(id, false, kAdmin, &status);
    EXPECT_EQ(status, 409);
    // An unconfirmed booking is also answered with 409, so the code is what identifies this
    // refusal.
    EXPECT_EQ(text(reply, "code"), "already_sending");
    EXPECT_TRUE(fixture->capture.messages().empty());

    // At least 1 rather than exactly 1, because the sweep is not limited to this booking and the
    // database may hold others left in "sending".
    EXPECT_GE(fixture->store.failInterrupted(), 1);
    EXPECT_EQ(fixture->states(id), (Json{{"email_status", "failed"}, {"sms_status", "failed"}}));
}

}  // namespace
}  // namespace zelmo::backend_tests
