/*
 * Checks the payroll value types on their own, with no backend: text becomes money, money becomes
 * display text or a JSON row, and JSON rows become records. Amounts are compared as whole
 * centavos, so a rounding slip shows as a difference of one. The record tests feed hand-made rows
 * to the fromMap functions and separate gaps that get a default from those that must throw.
 */
#include "features/payroll/domain/pay_period_option.h"
#include "features/payroll/domain/payroll_amount.h"
#include "features/payroll/domain/payroll_item.h"
#include "features/payroll/domain/payroll_item_amounts.h"
#include "features/payroll/domain/payroll_run.h"

#include <gtest/gtest.h>

using namespace zelmo;

namespace {

// Takes centavos, not whole pesos: pesos(123450) is 1,234.50.
Money pesos(qint64 centavos) {
    return Money::ofMinor(centavos, QStringLiteral("PHP"));
}

// An empty centavos value means that parse must refuse the text. Halves round away from zero:
// 1.005 gives 101 and -1.005 gives -101. Rounding happens once, on the full text: 1.0049 gives
// 100, where going through 1.005 first would give 101. Twelve digits before the point are accepted
// and thirteen are refused.
TEST(PayrollAmountTest, TypedAmountsArePlainDecimalsRoundedLikeTheBackend) {
    struct Case {
        const char* text;
        std::optional<qint64> centavos;
    } const cases[] = {
        {"25000.50", 2500050}, {" 7 ", 700},       {".5", 50},         {"-25.00", -2500},         {"1.005", 101},
        {"-1.005", -101},      {"1.0049", 100},    {"0.995", 100},     {"123456789012.99", 12345678901299},
        {"25,000.50", {}},     {"PHP 1,234.50", {}}, {"₱25.00", {}},     {"NaN", {}},               {"Infinity", {}},
        {"1e3", {}},           {"1E3", {}},        {"1234567890123", {}}, {".", {}},              {"", {}},
        {"1 000", {}},         {"--5", {}},        {"0x10", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The peso sign takes several bytes in UTF-8, so reading the text as Latin-1 would test
        // different characters.
        const std::optional<Money> parsed = PayrollAmount::parse(QString::fromUtf8(c.text));
        // ASSERT ends the test at the first mismatch, so the dereference of c.centavos below is
        // reached only when both sides hold a value.
        ASSERT_EQ(parsed.has_value(), c.centavos.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->minorUnits(), *c.centavos);
        }
    }
}

TEST(PayrollAmountTest, PesoShowsTwoDecimalsWithGroupingAndALeadingMinus) {
    EXPECT_EQ(PayrollAmount::peso(pesos(123450)), QStringLiteral("₱1,234.50"));
    EXPECT_EQ(PayrollAmount::peso(pesos(0)), QStringLiteral("₱0.00"));
    EXPECT_EQ(PayrollAmount::peso(pesos(-2500)), QStringLiteral("-₱25.00"));
    EXPECT_EQ(PayrollAmount::peso(pesos(123456789)), QStringLiteral("₱1,234,567.89"));
}

// Gross is 10 + 20 = 30 centavos, deductions are 45 + 5 = 50, and net is 30 - 50 = -20, so a
// negative net is kept.
TEST(PayrollItemAmountsTest, SumsAreExactAndGoOutAsExactNumbers) {
    PayrollItemAmounts amounts = PayrollItemAmounts::zero();
    amounts.basicPay = pesos(10);       // 0.10
    amounts.bonus = pesos(20);          // 0.20
    amounts.sssEe = pesos(45);          // 0.45
    amounts.loanDeductions = pesos(5);  // 0.05
    EXPECT_EQ(amounts.grossPay(), pesos(30));
    EXPECT_EQ(amounts.totalDeductions(), pesos(50));
    EXPECT_EQ(amounts.netPay(), pesos(-20));
    const Json row = amounts.toRow();
    // Compares the written text: adding 0.1 and 0.2 as doubles would print 0.30000000000000004.
    EXPECT_EQ(row["gross_pay"].dump(), "0.3");
    EXPECT_EQ(row["net_pay"].dump(), "-0.2");
    EXPECT_EQ(row.begin().key(), "basic_pay");
}

TEST(PayrollRecordsTest, RunsFillTheirDefaultsAndLockWhenLockedOrReversed) {
    // The count arrives as 3.0 and must still be read as the integer 3.
    const PayrollRun bare = PayrollRun::fromMap(Json{{"id", "r-1"}, {"pay_period_id", "p-1"}, {"employee_count", 3.0}});
    EXPECT_EQ(bare.status, "draft");
    EXPECT_FALSE(bare.periodStart);
    EXPECT_EQ(bare.employeeCount, 3);
    EXPECT_EQ(bare.totalNet, pesos(0));
    EXPECT_FALSE(bare.isLocked());
    const PayrollRun dated = PayrollRun::fromMap(Json{{"id", "r-2"},
                                                      {"pay_period_id", "p-1"},
                                                      {"status", "reversed"},
                                                      {"total_net", 1234.5},
                                                      {"pay_periods", {{"period_start", "2026-03-01"}, {"period_end", "bad"}}}});
    EXPECT_TRUE(dated.isLocked());
    EXPECT_EQ(dated.totalNet, pesos(123450));
    EXPECT_EQ(dated.periodStart, QDate(2026, 3, 1).startOfDay());
    // An unreadable embedded date leaves the field empty and the rest of the run usable, while a
    // missing pay period id rejects the whole row.
    EXPECT_FALSE(dated.periodEnd);
    EXPECT_ANY_THROW(PayrollRun::fromMap(Json{{"id", "r-3"}}));  // no pay period id
}

TEST(PayrollRecordsTest, ItemsKeepTheirStoredSumsAndToleratePartialEmbeds) {
    const PayrollItem item = PayrollItem::fromMap(Json{{"id", "i-1"}, {"run_id", "r-1"}, {"user_id", "u-1"}, {"basic_pay", 20000},
                                                       {"profiles", nullptr}, {"payroll_runs", {{"status", nullptr}}}});
    EXPECT_EQ(item.fullName, "");
    EXPECT_FALSE(item.role);
    EXPECT_EQ(item.status, "draft");
    EXPECT_EQ(item.basicPay, pesos(2000000));
    // Gross pay is read from the row, not worked out: basic pay is 20000, yet without a gross_pay
    // key the result is zero.
    EXPECT_EQ(item.grossPay, pesos(0));
    EXPECT_FALSE(item.payoutDate);

    const PayrollItem full = PayrollItem::fromMap(
        Json{{"id", "i-2"}, {"run_id", "r-1"}, {"user_id", "u-2"}, {"net_pay", -25},
             {"profiles", {{"full_name", "Zed"}, {"role", "agent"}}},
             {"payroll_runs", {{"status", "paid"}, {"pay_periods", {{"period_end", "2026-03-15"}, {"payout_date", "2026-03-20"}}}}}});
    EXPECT_EQ(full.role, AppRole(AppRole::agent));
    EXPECT_EQ(full.periodEnd, QDate(2026, 3, 15).startOfDay());
    EXPECT_EQ(full.netPay, pesos(-2500));
    // A boolean is not taken as an amount; the row is rejected instead of counting the bonus as 0
    // or 1.
    EXPECT_ANY_THROW(PayrollItem::fromMap(Json{{"id", "i-3"}, {"run_id", "r-1"}, {"user_id", "u-1"}, {"bonus", true}}));
}

// Stricter than a run, which accepts a bad date as empty. Each pass breaks one date in a fresh
// copy of the good row, so a throw can come from that key alone.
TEST(PayrollRecordsTest, APayPeriodNeedsEveryDate) {
    const Json row{{"id", "p-1"}, {"period_start", "2026-03-01"}, {"period_end", "2026-03-15"}, {"payout_date", "2026-03-20"}};
    EXPECT_EQ(PayPeriodOption::fromMap(row).payoutDate, QDate(2026, 3, 20).startOfDay());
    for (const char* key : {"period_start", "period_end", "payout_date"}) {
        Json broken = row;
        broken[key] = "soon";
        EXPECT_ANY_THROW(PayPeriodOption::fromMap(broken)) << key;
    }
}

}  // namespace
