/*
 * Runs the membership repository against a live backend and checks payments, reviews, totals and
 * the member list. Signed-in clients act through the repository, while direct SQL prepares the
 * rows and confirms the outcome independently. A tag made for each test is part of its bill
 * numbers and e-mail addresses, so cleanup can find its own rows among others in the same
 * database.
 */
#include "features/membership/data/membership_repository.h"

#include "supabase/errors.h"
#include "supabase_testing/backend_database.h"
#include "supabase_testing/backend_test.h"
#include "testing/await.h"

using namespace zelmo;
using zelmo::testing::await;
using zelmo::testing::BackendDatabase;

namespace {

// Bills of one test, numbered "T<tag>-<n>" for the demo member and removed afterwards with their
// payments and proofs.
class MembershipBackendTest : public zelmo::testing::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        tag = uniqueTag();
        member = signedIn(QStringLiteral("member"));
        admin = signedIn(QStringLiteral("super_admin"));
    }
    void TearDown() override {
        // Only `%1` is replaced; the last `%` stays as the LIKE wildcard. The dash before it keeps
        // a tag from matching a longer one that begins the same way.
        const QString like = QStringLiteral("T%1-%").arg(tag);
        QStringList proofs;
        // The proof paths have to be read before the bills are deleted, because the join finds
        // them through the bill number.
        for (const QStringList& row : BackendDatabase::query(
                 "select s.proof_path from bill_payment_submissions s join member_bills b on b.id = s.bill_id where b.bill_number like $1",
                 {like})) {
            proofs << row.value(0);
        }
        if (!proofs.isEmpty()) {
            await(member->storage().from(QStringLiteral("payment-proofs")).remove(proofs));
        }
        BackendDatabase::query("delete from member_bills where bill_number like $1", {like});
        BackendTest::TearDown();
    }
    // New bills of the demo member for 499.50 in `status`; the first one's id.
    QString bills(int count, const QString& status = QStringLiteral("unpaid")) {
        // The status is part of the number, so several calls in one test do not collide: the first
        // unpaid bill ends in `-1-unpaid`, the first overdue one in `-1-overdue`.
        return BackendDatabase::query("insert into member_bills (bill_number, member_id, amount, status) "
                                      "select 'T' || $1 || '-' || n || '-' || $3, p.id, 499.50, $3 "
                                      "from profiles p, generate_series(1, $2::int) n where p.email = 'member@zelmo.local' "
                                      "returning id",
                                      {tag, QString::number(count), status})
            .value(0)
            .value(0);
    }
    int proofsOf(const QString& billId) const {
        // Expects the bill's id as a folder in the object's path and counts whatever lies beneath
        // it.
        return BackendDatabase::query("select count(*) from storage.objects where bucket_id = 'payment-proofs' and name like '%/' || $1 || '/%'",
                                      {billId})
            .value(0)
            .value(0)
            .toInt();
    }
    // Returns the backend's message, or an empty string on success. Other exceptions pass through
    // and fail the test.
    QString failureOf(QCoro::Task<> action) {
        try {
            await(std::move(action));
        } catch (const supabase::SupabaseError& failure) {
            return failure.message();
        }
        return {};
    }

    QString tag;
    std::unique_ptr<supabase::SupabaseClient> member;
    std::unique_ptr<supabase::SupabaseClient> admin;
};

TEST_F(MembershipBackendTest, APaymentIsRecordedOnceAndARefusedOneLeavesNoProof) {
    const QString bill = bills(1);
    const MembershipRepository payer(*member, Clock::system());
    // 49950 minor units are the 499.50 that `bills` inserts, so this amount is accepted while 100,
    // or 1.00, is refused.
    const Money due = Money::ofMinor(49950, QStringLiteral("PHP"));
    // The length is given because the data contains zero bytes: 8 + 4 + 4 = 16. Without it the
    // array would end after the first 8.
    const QByteArray proof("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);  // the server keeps pictures only

    EXPECT_EQ(failureOf(payer.submitPayment(Money::ofMinor(100, "PHP"), bill, "png", proof, "123")), "The amount does not match the bill.");
    EXPECT_EQ(proofsOf(bill), 0);
    // The spaces around the reference are deliberate: it is stored as `123`, as checked below.
    EXPECT_EQ(failureOf(payer.submitPayment(due, bill, "png", proof, " 123 ")), "");
    EXPECT_EQ(failureOf(payer.submitPayment(due, bill, "jpg", proof, "123")), "That bill already has a payment awaiting review.");
    // Still 1 after the refused second upload, whose `jpg` extension differs from that of the
    // first.
    EXPECT_EQ(proofsOf(bill), 1);

    const Json mine = await(payer.myBills());
    const auto row = std::find_if(mine.begin(), mine.end(), [&](const Json& b) { return b.value("id", std::string()) == bill.toStdString(); });
    ASSERT_NE(row, mine.end());
    ASSERT_EQ((*row)["bill_payment_submissions"].size(), 1u);
    const std::string submission = (*row)["bill_payment_submissions"][0]["id"];
    EXPECT_EQ((*row)["bill_payment_submissions"][0]["reference_number"], "123");

    const MembershipRepository reviewer(*admin, Clock::system());
    EXPECT_EQ(failureOf(payer.reviewPayment(QString::fromStdString(submission), true)), "Only super admins can review payments.");
    EXPECT_EQ(failureOf(reviewer.reviewPayment(QString::fromStdString(submission), true)), "");
    EXPECT_EQ(failureOf(reviewer.reviewPayment(QString::fromStdString(submission), false, QStringLiteral("Blurred."))),
              "That payment has already been reviewed.");
    EXPECT_EQ(BackendDatabase::query("select status from member_bills where id = $1", {bill}).value(0).value(0), "paid");
}

TEST_F(MembershipBackendTest, TheSummaryCountsEveryBillBeyondTheRowCap) {
    bills(1100);
    bills(100, QStringLiteral("overdue"));
    bills(3, QStringLiteral("paid"));
    const int unpaid =
        BackendDatabase::query("select count(*) from member_bills where status in ('unpaid', 'overdue')").value(0).value(0).toInt();
    // A lower bound, since the database may hold other bills: 1100 unpaid and 100 overdue make
    // 1200, and the 3 paid ones stay out.
    ASSERT_GE(unpaid, 1200);
    const QHash<QString, int> summary = await(MembershipRepository(*admin, Clock::system()).adminSummary());
    EXPECT_EQ(summary.value(QStringLiteral("unpaid")), unpaid);
    EXPECT_GE(summary.value(QStringLiteral("members")), 1);
}

TEST_F(MembershipBackendTest, ADeletedMemberIsNeitherListedNorCounted) {
    QStringList ids;
    for (const char* name : {"kept", "gone"}) {
        const QString email = QStringLiteral("t%1-%2@members.test").arg(tag, QLatin1String(name));
        const QString id =
            BackendDatabase::query("insert into auth.users (email, encrypted_password) values ($1, 'x') returning id", {email}).value(0).value(0);
        BackendDatabase::query("insert into public.profiles (id, full_name, email, role) values ($1::uuid, $2, $2, 'member')", {id, email});
        ids << id;
    }
    // The row itself remains and only gets a deletion time, so both the list and the total have to
    // filter it out.
    BackendDatabase::query("update public.profiles set deleted_at = now() where id = $1::uuid", {ids[1]});
    const MembershipRepository repository(*admin, Clock::system());
    const Json members = await(repository.members());
    const auto listed = [&](const QString& id) {
        return std::any_of(members.begin(), members.end(), [&](const Json& row) { return row.value("id", "") == id.toStdString(); });
    };
    EXPECT_TRUE(listed(ids[0]));
    EXPECT_FALSE(listed(ids[1]));
    const int active = BackendDatabase::query("select count(*) from profiles where role = 'member' and deleted_at is null").value(0).value(0).toInt();
    // Compared with the database's own count, as members from outside this test are listed too.
    EXPECT_EQ(static_cast<int>(members.size()), active);
    EXPECT_EQ(await(repository.adminSummary()).value(QStringLiteral("members")), active);
    // `TearDown` looks only for bills, so these accounts are removed here. The checks above are
    // EXPECTs, which carry on after a failure and still reach this line.
    BackendDatabase::query("delete from auth.users where email like $1", {QStringLiteral("t%1-%@members.test").arg(tag)});
}

}  // namespace
