// Membership against the running backend: who reads and writes the plans, bills, payments and settings,
// the proof folder rules, recording and reviewing a payment, and members' private leads.
#include "contacts_leads_fixture.h"

#include <QDateTime>

namespace zelmo::backend_tests {
namespace {

// Drives the membership rules end to end through the gateway, with the database read directly to
// confirm what was stored. The helpers form the path of a payment: a bill is inserted by SQL, a
// proof name is built from the member and bill ids, the picture is uploaded under it, and the
// payment is submitted and then approved or rejected. Submitting needs the proof uploaded first,
// and reviewing needs a submission to exist. Bills and accepted uploads are remembered as they are
// made, so the clean-up can remove them; the member's id is fetched once in the set-up.
class MembershipTest : public ContactsLeadsTest {
protected:
    // The first bytes of a PNG picture, which is what the proofs bucket looks at.
    static inline const QByteArray kPicture = QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

    void TearDown() override {
        // Files are removed through the storage route with the service key, not by deleting their
        // rows in SQL.
        for (const QString& name : m_objects) {
            client.send("DELETE", QStringLiteral("/storage/v1/object/payment-proofs"),
                        QByteArray::fromStdString(Json{{"prefixes", {name.toStdString()}}}.dump()), {{"apikey", client.serviceKey}},
                        client.serviceKey);
        }
        for (const QString& id : m_bills) {
            client.sql(QStringLiteral("delete from member_bills where id = '%1'").arg(id));
        }
        // Plans are made by requests inside a test and their ids are not kept, so they are found
        // by the tag in their name.
        client.sql(QStringLiteral("delete from subscription_plans where name like 'Plan %1%%'").arg(tag));
        ContactsLeadsTest::TearDown();
    }

    // An unpaid bill of `who` for 499.50, made by the database owner.
    QString bill(const QString& who, const QString& status = QStringLiteral("unpaid")) {
        // The count of bills made so far keeps bill numbers apart within a test: the first is
        // B-<tag>-0, the second B-<tag>-1. Each arg call fills the lowest markers left, so tag
        // takes %1, the count %2, and the last call %3 and %4.
        const QString id = value(QStringLiteral("insert into member_bills (bill_number, member_id, amount, status) "
                                                "values ('B-%1-%2', '%3', 499.50, '%4') returning id")
                                     .arg(tag)
                                     .arg(m_bills.size())
                                     .arg(userId(who), status));
        m_bills << id;
        return id;
    }
    // Uploads a proof as `who`, a picture unless `bytes` say otherwise; the HTTP status.
    int upload(const QString& who, const QString& name, const QByteArray& bytes = kPicture) {
        // The type is declared as image/png whatever the bytes are, so a refusal for content
        // cannot come from the header.
        const Reply reply = client.send("POST", QStringLiteral("/storage/v1/object/payment-proofs/") + name, bytes,
                                        {{"Content-Type", "image/png"}}, client.token(roleOf(who)));
        // Only accepted files are remembered; a refused one should have left nothing to delete.
        if (reply.status == 200) {
            m_objects << name;
        }
        return reply.status;
    }
    // The name is <member id>/<bill id>/<milliseconds>.png, always in the member's own folder,
    // even for another user's bill. Two calls for one bill within the same millisecond give the
    // same name.
    QString proofName(const QString& bill) const {
        return QStringLiteral("%1/%2/%3.png").arg(m_memberId, bill).arg(QDateTime::currentMSecsSinceEpoch());
    }
    // Calls a function as `who`; "" when it succeeded, else its refusal "<status> <error>".
    std::string call(const char* function, const Json& body, const QString& who) {
        const Reply reply = client.send("POST", QStringLiteral("/functions/v1/") + QLatin1String(function),
                                        QByteArray::fromStdString(body.dump()), {}, client.token(roleOf(who)));
        // Only 200 counts as success; any other status, even another 2xx, is returned as a
        // refusal.
        if (reply.status == 200) {
            return {};
        }
        // For example "403 Only super admins can review payments." A body without an error field
        // gives the status and a trailing space.
        return std::to_string(reply.status) + " " + reply.json().value("error", std::string());
    }
    // The amount is Json, not a double, so a test can send a string in its place. The reference is
    // sent with spaces around it, and the stored value is later expected without them.
    std::string submit(const QString& bill, const Json& amount, const QString& proof, const QString& who = "member") {
        return call("submit-member-payment",
                    Json{{"bill_id", bill.toStdString()}, {"amount", amount}, {"reference_number", " 1234 "},
                         {"proof_path", proof.toStdString()}},
                    who);
    }
    // Acts on the bill's newest submission, because a rejected bill can be paid again and then has
    // several. The id is read by SQL, so the result depends on the reviewer's right to review and
    // not on their right to read the row. An approval sends a null note and ignores `reason`.
    std::string review(const QString& bill, bool approve, const QString& who = "super-admin",
                       const std::string& reason = "The reference is not on the receipt.") {
        const QString id = value(
            QStringLiteral("select id from bill_payment_submissions where bill_id = '%1' order by submitted_at desc limit 1").arg(bill));
        return call(approve ? "approve-member-payment" : "reject-member-payment",
                    Json{{"submission_id", id.toStdString()}, {"note", approve ? Json() : Json(reason)}}, who);
    }
    // The id must be in place before a test body runs, since proofName and the expected paths are
    // built from it.
    void SetUp() override {
        ContactsLeadsTest::SetUp();
        m_memberId = userId("member");
    }
    // Users are named with hyphens and tokens with underscores: "super-admin" becomes
    // "super_admin", while "member" stays as it is.
    static QString roleOf(const QString& who) { return QString(who).replace('-', '_'); }

    QString m_memberId;

private:
    // Ids of the bills made by bill(). Its size also numbers the next bill, so an entry must not
    // be dropped during a test.
    QStringList m_bills;
    QStringList m_objects;
};

TEST_F(MembershipTest, RowsAreTheMembersOwnAndOnlySuperAdminsWrite) {
    const QString own = bill("member");
    const QString foreign = bill("agent");
    // The filter names both bills, so the row count tells whose are visible: 1 for each owner, 0
    // for an admin, 2 for a super admin.
    const QString bills = QStringLiteral("member_bills?id=in.(%1,%2)").arg(own, foreign);
    const Json plan{{"name", QStringLiteral("Plan %1").arg(tag).toStdString()}, {"price", 499.5}};
    // The order matters for the plan: the super admin's POST creates the row that the member's GET
    // then counts. The last rule shows that not even a super admin may insert a submission through
    // the table; submit-member-payment is the route the other tests use.
    const AccessRule rules[] = {
        {"member", "GET", bills, nullptr, 1},
        {"agent", "GET", bills, nullptr, 1},
        {"admin", "GET", bills, nullptr, 0},
        {"super-admin", "GET", bills, nullptr, 2},
        {"member", "PATCH", QStringLiteral("member_bills?id=eq.") + own, Json{{"status", "paid"}}, 0},
        {"admin", "POST", "subscription_plans", plan, -403},
        {"super-admin", "POST", "subscription_plans", plan, 1},
        {"member", "GET", QStringLiteral("subscription_plans?name=eq.Plan %1").arg(tag), nullptr, 1},
        {"member", "POST", "payment_settings", Json{{"payment_method", "other"}}, -403},
        {"super-admin", "POST", "bill_payment_submissions",
         Json{{"bill_id", own.toStdString()}, {"member_id", m_memberId.toStdString()}, {"amount", 1}, {"reference_number", "1"},
              {"proof_path", "x"}},
         -403},
    };
    expectRules(rules);
    // The member's PATCH matched no rows, and the stored status bears that out.
    EXPECT_EQ(value(QStringLiteral("select status from member_bills where id = '%1'").arg(own)), "unpaid");
}

TEST_F(MembershipTest, ProofsGoOnlyUnderTheMembersOwnBillsAndAreNeverReplaced) {
    const QString own = bill("member");
    const QString foreign = bill("agent");
    const QString name = proofName(own);
    EXPECT_EQ(upload("member", name), 200);
    EXPECT_NE(upload("member", name), 200);  // no overwrite
    // Each path breaks one rule and keeps the others. The first two end in 1.png, a valid name, so
    // only the folder or the bill can be the reason, and every upload sends real picture bytes, so
    // the content cannot be.
    const struct {
        QString name;
    } refused[] = {
        {QStringLiteral("%1/%2/1.png").arg(m_memberId, foreign)},       // someone else's bill
        {QStringLiteral("%1/%2/1.png").arg(userId("agent"), foreign)},  // someone else's folder
        {QStringLiteral("%1/%2/1.exe").arg(m_memberId, own)},           // not a picture
        {QStringLiteral("%1/%2/proof.png").arg(m_memberId, own)},       // not a time stamp
        {QStringLiteral("%1/1.png").arg(m_memberId)},                   // no bill folder
    };
    for (const auto& path : refused) {
        SCOPED_TRACE(path.name.toStdString());
        EXPECT_NE(upload("member", path.name), 200);
    }
}

// A proof is kept for what its bytes are, whatever it is called or declared as; the table refuses a
// proof row that no such check has vouched for, whichever way it is written.
TEST_F(MembershipTest, ProofsAreKeptOnlyWhenTheirBytesAreAPicture) {
    const QString own = bill("member");
    // The jpeg entry gives its length, 10, because its fifth byte is zero and a plain C string
    // would be cut to four bytes.
    const struct {
        const char* what;
        QByteArray bytes;
        bool kept;
    } files[] = {
        {"png", kPicture, true},
        {"jpeg", QByteArray("\xff\xd8\xff\xe0\0\x10JFIF", 10), true},
        {"text named .png", "a 22-byte text file...", false},
        {"pdf", "%PDF-1.7\n%", false},
        {"empty", QByteArray(), false},
    };
    // Appended to the time stamp so that names stay different within one millisecond and are still
    // all digits, as the folder rule requires.
    int n = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.what);
        const QString name = QStringLiteral("%1/%2/%3%4.png").arg(m_memberId, own).arg(QDateTime::currentMSecsSinceEpoch()).arg(++n);
        // Both sides are booleans, so this fails when a picture is refused and also when another
        // file is accepted.
        EXPECT_EQ(upload("member", name, file.bytes) == 200, file.kept);
        // The name ends in .png and the declared type is image/png for all of them, so what is
        // checked is the `kind` in the stored metadata: one such row for a kept file, none for a
        // refused one.
        EXPECT_EQ(count(QStringLiteral("select 1 from storage.objects where bucket_id = 'payment-proofs' and name = '%1' "
                                       "and metadata ->> 'kind' is not null")
                            .arg(name)),
                  file.kept ? 1 : 0);
    }
    // A row written by a request's role without the gateway's reading of the bytes.
    const QString written = QStringLiteral("%1/%2/1.png").arg(m_memberId, own);
    // The insert declares a mimetype but has no `kind`. When it is refused, the exception handler
    // undoes the block's work, the role change included, and keeps the error text in a session
    // setting for the select to return. If the insert went through, that setting would not be
    // written; the `true` in current_setting then gives null in place of an error, and the
    // comparison below fails.
    const QList<QStringList> refusal = client.sql(
        QStringLiteral("do $$ begin set local role service_role; "
                       "insert into storage.objects (bucket_id, name, metadata) values ('payment-proofs', '%1', '{\"mimetype\": \"image/png\"}'); "
                       "exception when others then perform set_config('zelmo.probe', sqlerrm, false); end $$; "
                       "select current_setting('zelmo.probe', true)")
            .arg(written));
    EXPECT_EQ(refusal.value(0).value(0), QStringLiteral("That file is not one this folder keeps."));
    EXPECT_EQ(count(QStringLiteral("select 1 from storage.objects where name = '%1'").arg(written)), 0);
}

TEST_F(MembershipTest, APaymentIsRecordedOnceForTheBillsAmountAndReviewedOnce) {
    const QString own = bill("member");
    const QString foreign = bill("agent");
    // One proof serves every attempt below: refused submissions do not use it up, and it is
    // accepted again after the rejection.
    const QString proof = proofName(own);
    ASSERT_EQ(upload("member", proof), 200);

    // The amount is not rounded to cents before it is compared, or 499.5000001 would become 499.50
    // and pass.
    EXPECT_EQ(submit(own, 499.5000001, proof), "400 The amount does not match the bill.");
    // The right amount as text is refused too: the type is checked before the value.
    EXPECT_EQ(submit(own, "499.50", proof), "400 Enter a number.");
    // The path is well formed and in the right folder, but nothing was uploaded there.
    EXPECT_EQ(submit(own, 499.5, QStringLiteral("%1/%2/9.png").arg(m_memberId, own)), "400 Upload a picture of the payment first.");
    // Someone else's bill gets the same answer whether the member tries the agent's or the agent
    // tries the member's, and it does not reveal that the bill exists.
    EXPECT_EQ(submit(foreign, 499.5, proof), "404 That bill was not found.");
    EXPECT_EQ(submit(own, 499.5, proof, "agent"), "404 That bill was not found.");
    EXPECT_EQ(submit(own, 499.5, proof), "");
    EXPECT_EQ(submit(own, 499.5, proof), "409 That bill already has a payment awaiting review.");
    // One row came out of all these attempts, holding the bill's amount and the trimmed reference.
    EXPECT_EQ(value(QStringLiteral("select amount || ' ' || reference_number || ' ' || status from bill_payment_submissions "
                                   "where bill_id = '%1'")
                        .arg(own)),
              "499.50 1234 submitted");

    // Only super admins review. Rejected: the bill may be paid again; approved: both are paid, and a
    // second review is refused.
    EXPECT_EQ(review(own, true, "admin"), "403 Only super admins can review payments.");
    // A reason of spaces counts as none. The refusal leaves the submission open, which is why the
    // next line can still reject it.
    EXPECT_EQ(review(own, false, "super-admin", " "), "400 Give the reason for rejecting the payment.");
    EXPECT_EQ(review(own, false), "");
    // The member reads why.
    const Reply mine = client.send("GET", QStringLiteral("/rest/v1/bill_payment_submissions?select=note&bill_id=eq.") + own, {}, {},
                                   client.token(QStringLiteral("member")));
    ASSERT_EQ(mine.status, 200) << mine.body.constData();
    EXPECT_EQ(mine.json()[0]["note"], "The reference is not on the receipt.");
    // The rejection reaches the bill as well as the submission, and a rejected bill accepts a
    // payment again.
    EXPECT_EQ(value(QStringLiteral("select status from member_bills where id = '%1'").arg(own)), "rejected");
    EXPECT_EQ(submit(own, 499.5, proof), "");
    EXPECT_EQ(review(own, true), "");
    // The newest submission is now the approved one, so this asks to reverse a finished decision.
    // The first, rejected submission is not touched.
    EXPECT_EQ(review(own, false), "409 That payment has already been reviewed.");
    EXPECT_EQ(value(QStringLiteral("select string_agg(status, ' ' order by submitted_at) from bill_payment_submissions "
                                   "where bill_id = '%1'")
                        .arg(own)),
              "rejected approved");
    EXPECT_EQ(value(QStringLiteral("select status from member_bills where id = '%1'").arg(own)), "paid");
    // A paid bill is closed for good: the refusal is another 409, but not the one for a payment
    // still waiting.
    EXPECT_EQ(submit(own, 499.5, proof), "409 That bill cannot be paid.");
}

TEST_F(MembershipTest, OnlySuperAdminsCreateMembersUnderThePasswordRule) {
    const std::string email = QStringLiteral("member-%1@zelmo.local").arg(tag).toStdString();
    // Name and address are padded with spaces; the exact lookups below find the member only if
    // both were trimmed before they were stored.
    const Json body{{"full_name", " New Member "}, {"email", " " + email + " "}, {"password", "long enough"}};
    EXPECT_EQ(call("create-member", body, "admin"), "403 Only super admins can create members.");
    // A copy that differs in the password alone, five characters long, so the refusal can have no
    // other cause.
    Json shortPassword = body;
    shortPassword["password"] = "short";
    EXPECT_EQ(call("create-member", shortPassword, "super-admin"), "400 Use at least 8 characters");
    EXPECT_EQ(call("create-member", body, "super-admin"), "");
    const QString id = value(QStringLiteral("select id from profiles where email = '%1'").arg(QString::fromStdString(email)));
    // entity_id holds text, hence the cast of the profile id. The join gives a row only if the
    // creation was also logged.
    EXPECT_EQ(value(QStringLiteral("select p.full_name || ' ' || p.role || ' ' || a.action from profiles p "
                                   "join audit_logs a on a.entity_id = p.id::text where p.id = '%1'")
                        .arg(id)),
              "New Member member create_user");
    // These rows come from the function and are in neither of the lists TearDown goes through, so
    // the test removes them itself. The one arg call fills all three %1 markers.
    client.sql(QStringLiteral("delete from audit_logs where entity_id = '%1'; delete from profiles where id = '%1'; "
                              "delete from auth.users where id = '%1'")
                   .arg(id));
}

TEST_F(MembershipTest, PrivateLeadsBelongToTheirMemberAlone) {
    // A name of two spaces must count as empty; the phone is a usable one, so the name is the only
    // fault in the request.
    const Json blank{{"p_full_name", "  "}, {"p_phone", typed(1).toStdString()}, {"p_email", ""}, {"p_notes", nullptr}};
    const Reply refused = rpc("create_private_member_lead", blank, "member");
    EXPECT_EQ(refused.status, 400);
    EXPECT_NE(refused.body.indexOf("Enter the lead's name."), -1) << refused.body.constData();
    const Json noPhone{{"p_full_name", "Ana"}, {"p_phone", " "}, {"p_email", ""}, {"p_notes", nullptr}};
    EXPECT_EQ(rpc("create_private_member_lead", noPhone, "member").status, 400);
    const Json lead{{"p_full_name", " Ana Cruz "}, {"p_phone", typed(2).toStdString()}, {"p_email", ""}, {"p_notes", nullptr}};
    // Any refusal will do for the agent; the exact status is not part of the rule here.
    EXPECT_GE(rpc("create_private_member_lead", lead, "agent").status, 400);
    const Reply made = rpc("create_private_member_lead", lead, "member");
    ASSERT_EQ(made.status, 200) << made.body.constData();
    // The procedure answers with the new lead's id as a bare JSON string.
    const QString leadId = QString::fromStdString(made.json().get<std::string>());
    // The phone as typed is stored in its E.164 form, number(2), and the name is trimmed. The "-"
    // appears only for a null, so the empty e-mail must have been stored as null and not as "".
    EXPECT_EQ(value(QStringLiteral("select c.full_name || '|' || c.phone_primary_e164 || '|' || coalesce(c.email, '-') "
                                   "from leads l join contacts c on c.id = l.contact_id where l.id = '%1'")
                        .arg(leadId)),
              QStringLiteral("Ana Cruz|%1|-").arg(number(2)));

    // With !inner the lead is returned only if its contact can be read too, so one row proves
    // access to both.
    const QString mine = QStringLiteral("leads?id=eq.%1&select=id,contact:contacts!inner(full_name)").arg(leadId);
    // The deletes come last: the admin's removes nothing, which leaves the lead for the member's
    // own delete, and that one clears the way for adding the number again.
    const AccessRule rules[] = {
        {"member", "GET", mine, nullptr, 1},
        {"agent", "GET", mine, nullptr, 0},
        {"admin", "GET", mine, nullptr, 0},
        {"super-admin", "GET", mine, nullptr, 1},
        {"admin", "GET", QStringLiteral("contacts?phone_primary_e164=eq.%1").arg(number(2)), nullptr, 0},
        {"admin", "DELETE", QStringLiteral("leads?id=eq.") + leadId, nullptr, 0},
        {"member", "DELETE", QStringLiteral("leads?id=eq.") + leadId, nullptr, 1},
    };
    expectRules(rules);

    // Its number is the member's to use again once the lead is gone; a lead that is there keeps it.
    const Json again{{"p_full_name", "Ana Reyes"}, {"p_phone", typed(2).toStdString()}, {"p_email", "ana@example.com"}, {"p_notes", nullptr}};
    const Reply readded = rpc("create_private_member_lead", again, "member");
    ASSERT_EQ(readded.status, 200) << readded.body.constData();
    // Name and e-mail are the new ones, so nothing of the deleted lead's details shows through.
    EXPECT_EQ(value(QStringLiteral("select c.full_name || '|' || c.email from leads l join contacts c on c.id = l.contact_id "
                                   "where l.id = '%1'")
                        .arg(QString::fromStdString(readded.json().get<std::string>()))),
              "Ana Reyes|ana@example.com");
    // The identical request now meets a lead that exists, and the number is refused as a conflict.
    EXPECT_EQ(rpc("create_private_member_lead", again, "member").status, 409);
}

}  // namespace
}  // namespace zelmo::backend_tests
