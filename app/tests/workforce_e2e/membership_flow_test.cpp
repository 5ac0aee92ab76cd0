// A member's payment through its review: the member pays a payable bill with a proof, the payment
// waits in the super admin's list, the super admin approves it, and the member's bill reads "paid".
#include "workforce_app.h"

#include "features/membership/application/membership_providers.h"

#include "supabase_testing/backend_database.h"
#include "testing/await.h"

using namespace zelmo;
using zelmo::testing::await;
using zelmo::testing::BackendDatabase;

namespace {

class MembershipFlowTest : public zelmo::testing::WorkforceE2eTest {
protected:
    void TearDown() override {
        // The member removes their proofs while the bill is still theirs; the bill goes with the account.
        if (m_member) {
            QStringList proofs;
            for (const QStringList& row : BackendDatabase::query("select proof_path from public.bill_payment_submissions where member_id = $1::uuid",
                                                                 {m_member->userId})) {
                proofs << row.value(0);
            }
            if (!proofs.isEmpty()) {
                await(m_member->client->storage().from(QStringLiteral("payment-proofs")).remove(proofs));
            }
            m_member.reset();
        }
        WorkforceE2eTest::TearDown();
    }

    // The bill `billId` among the rows a provider read; null when it is not there.
    static Json rowWith(const Json& rows, const char* key, const QString& id) {
        for (const Json& row : rows) {
            if (row.value(key, std::string()) == id.toStdString()) {
                return row;
            }
        }
        return Json();
    }

    std::unique_ptr<zelmo::testing::SignedInApp> m_member;
};

TEST_F(MembershipFlowTest, AnApprovedPaymentLeavesTheMembersBillPaid) {
    const QString tag = uniqueTag();
    m_member = freshApp(QStringLiteral("member"), QStringLiteral("Mo Member ") + tag);
    const auto admin = freshApp(QStringLiteral("super_admin"), QStringLiteral("Rey Reviewer ") + tag);
    ASSERT_FALSE(m_member->userId.isEmpty());
    const QString billId = BackendDatabase::query("insert into public.member_bills (bill_number, member_id, amount, due_date, status) "
                                                  "values ($1, $2::uuid, 1250.75, current_date + 7, 'unpaid') returning id",
                                                  {QStringLiteral("W%1-1").arg(tag), m_member->userId})
                               .value(0)
                               .value(0);

    state::ProviderContainer& member = *m_member->container;
    EXPECT_EQ(rowWith(settled(member, memberBillsProvider), "id", billId).value("status", std::string()), "unpaid");
    await(member.read(membershipRepositoryProvider)
              ->submitPayment(Money::ofMinor(125075, QStringLiteral("PHP")), billId, QStringLiteral("png"), QByteArray("\x89PNG\r\n\x1a\n proof", 14),
                              QStringLiteral(" 5012345678 ")));
    member.invalidate(memberBillsProvider);
    const Json submitted = rowWith(settled(member, memberBillsProvider), "id", billId);
    EXPECT_EQ(submitted.value("status", std::string()), "unpaid") << "a payment awaiting review leaves the bill as it was";
    ASSERT_EQ(submitted.value("bill_payment_submissions", Json::array()).size(), 1u);

    // The super admin finds it awaiting review, with its reference trimmed and its proof stored, and approves it.
    const Json payment = rowWith(settled(*admin->container, membershipPaymentsProvider), "bill_id", billId);
    ASSERT_TRUE(payment.is_object());
    EXPECT_EQ(payment.value("status", std::string()), "submitted");
    EXPECT_EQ(payment.value("reference_number", std::string()), "5012345678");
    EXPECT_EQ(BackendDatabase::query("select count(*) from storage.objects where bucket_id = 'payment-proofs' and name = $1",
                                     {QString::fromStdString(payment.value("proof_path", std::string()))})
                  .value(0)
                  .value(0),
              QStringLiteral("1"));
    await(admin->container->read(membershipRepositoryProvider)->reviewPayment(QString::fromStdString(payment["id"].get<std::string>()), true));

    member.invalidate(memberBillsProvider);
    const Json paid = rowWith(settled(member, memberBillsProvider), "id", billId);
    EXPECT_EQ(paid.value("status", std::string()), "paid");
    EXPECT_EQ(paid.value("bill_payment_submissions", Json::array()).at(0).value("status", std::string()), "approved");
}

}  // namespace
