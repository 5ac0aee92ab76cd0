/*
 * Checks that an amount is held as a whole number of its currency's smallest unit and that
 * reading, calculating and printing keep it exact. Text and JSON values that cannot be held give
 * none, while a malformed currency code throws. Arithmetic runs on parsed amounts and throws on
 * mixed currencies or 64-bit overflow. The last test sets the exact display text beside the one
 * made from a double.
 */
#include "core/utils/formatters/fmt.h"
#include "core/utils/money/money.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace zelmo {
namespace {

using Extra = Money::ExtraDigits;

// A row with no minor must fail to parse. Rows that name no extra run in the refusing mode, so the
// same text can appear twice with different results.
struct ParseCase {
    const char* text;
    const char* currency;
    std::optional<qint64> minor;
    Extra extra = Extra::refuse;
};

// The currency sets how many decimals count: two for USD, none for JPY, three for BHD. So 1.234 is
// 1234 minor units in BHD, while 1.5 is refused in JPY.
TEST(Money, ParsesPlainDecimalTextOnly) {
    // Ties go to the even neighbour: 1.005 USD is 100.5 cents and becomes 100, 1.015 is 101.5 and
    // becomes 102, but 1.0051 lies past the tie and becomes 101. The range holds after rounding
    // too: 92233720368547758.075 would end in 808, one more than a qint64 can hold.
    const std::vector<ParseCase> cases{
        {"1234.5", "USD", 123450},
        {"0.05", "USD", 5},
        {"-0.05", "USD", -5},
        {"+7", "USD", 700},
        {".5", "USD", 50},
        {"7.", "USD", 700},
        {"-0", "USD", 0},
        {"000012.30", "USD", 1230},
        {"1.500000", "USD", 150},  // extra zeros change nothing
        {"1235", "JPY", 1235},
        {"1.234", "BHD", 1234},
        {"92233720368547758.07", "USD", std::numeric_limits<qint64>::max()},
        {"-92233720368547758.07", "USD", -std::numeric_limits<qint64>::max()},
        // Not plain decimal text.
        {"", "USD", std::nullopt},
        {"-", "USD", std::nullopt},
        {".", "USD", std::nullopt},
        {" 1", "USD", std::nullopt},
        {"1 ", "USD", std::nullopt},
        {"1,000.00", "USD", std::nullopt},
        {"1.2.3", "USD", std::nullopt},
        {"1e3", "USD", std::nullopt},
        {"1E-2", "USD", std::nullopt},
        {"0x10", "USD", std::nullopt},
        {"NaN", "USD", std::nullopt},
        {"-inf", "USD", std::nullopt},
        {"Infinity", "USD", std::nullopt},
        {"--1", "USD", std::nullopt},
        {"١٢", "USD", std::nullopt},  // digits of another script
        {"$5", "USD", std::nullopt},
        // Too large for the minor units.
        {"92233720368547758.08", "USD", std::nullopt},
        {"99999999999999999999999", "JPY", std::nullopt},
        // Digits beyond the minor unit: refused, or rounded half to even when asked.
        {"1.005", "USD", std::nullopt},
        {"1.5", "JPY", std::nullopt},
        {"1.005", "USD", 100, Extra::roundHalfEven},
        {"1.015", "USD", 102, Extra::roundHalfEven},
        {"1.0051", "USD", 101, Extra::roundHalfEven},
        {"-1.015", "USD", -102, Extra::roundHalfEven},
        {"2.5", "JPY", 2, Extra::roundHalfEven},
        {"3.5", "JPY", 4, Extra::roundHalfEven},
        {"0.004999", "USD", 0, Extra::roundHalfEven},
        {"0.0000000001", "USD", 0, Extra::roundHalfEven},
        {"0.0000000001", "USD", std::nullopt},
        {"92233720368547758.075", "USD", std::nullopt, Extra::roundHalfEven},  // rounds past the range
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + c.currency);
        const auto money = Money::parse(QString::fromUtf8(c.text), QString::fromLatin1(c.currency), c.extra);
        // Ends the whole test at the first mismatch, which keeps the dereference of c.minor below
        // from touching an empty optional. The trace names the row.
        ASSERT_EQ(money.has_value(), c.minor.has_value());
        if (money) {
            EXPECT_EQ(money->minorUnits(), *c.minor);
            EXPECT_EQ(money->currency(), c.currency);
        }
    }
    EXPECT_THROW(Money::parse(u"1", QStringLiteral("usd")), std::invalid_argument);
    EXPECT_THROW(Money::zero(QStringLiteral("US")), std::invalid_argument);
}

TEST(Money, ReadsNumericColumnsFromTheirText) {
    const auto usd = [](const Json& value) { return Money::fromJson(value, QStringLiteral("USD")); };
    EXPECT_EQ(usd(Json(125))->minorUnits(), 12500);
    EXPECT_EQ(usd(Json(-3))->minorUnits(), -300);
    EXPECT_EQ(usd(Json::parse("12.5"))->minorUnits(), 1250);
    EXPECT_EQ(usd(Json::parse("0.1"))->minorUnits(), 10);
    // An exponent is fine in a JSON number, which arrives as the value 100, but not in a JSON
    // string, as the 1e3 case below shows.
    EXPECT_EQ(usd(Json::parse("1e2"))->minorUnits(), 10000);
    EXPECT_EQ(usd(Json::parse("123456789012.34"))->minorUnits(), 12345678901234);
    EXPECT_EQ(usd(Json("90071992547409.93"))->minorUnits(), 9007199254740993);  // beyond a double's precision
    // A double that holds no short decimal text is refused rather than guessed at.
    EXPECT_EQ(usd(Json(0.1 + 0.2)), std::nullopt);
    EXPECT_EQ(usd(Json::parse("1.005")), std::nullopt);
    EXPECT_EQ(Money::fromJson(Json::parse("1.005"), QStringLiteral("USD"), Extra::roundHalfEven)->minorUnits(), 100);
    // In cents this would be 1e302. The next value, 2^64 - 1, is past the signed range even before
    // it is turned into cents.
    EXPECT_EQ(usd(Json::parse("1e300")), std::nullopt);
    EXPECT_EQ(usd(Json(18446744073709551615ULL)), std::nullopt);
    EXPECT_EQ(usd(Json(std::numeric_limits<double>::quiet_NaN())), std::nullopt);
    EXPECT_EQ(usd(Json(std::numeric_limits<double>::infinity())), std::nullopt);
    EXPECT_EQ(usd(Json("1e3")), std::nullopt);
    EXPECT_EQ(usd(Json(true)), std::nullopt);
    EXPECT_EQ(usd(Json(nullptr)), std::nullopt);
    EXPECT_EQ(usd(Json::array({1})), std::nullopt);
    // Written back as a JSON string padded to the currency's decimals, so the amount need not pass
    // through a double.
    EXPECT_EQ(Money::parse(u"-1234.5", QStringLiteral("USD"))->toJson(), Json("-1234.50"));
    EXPECT_EQ(Money::ofMinor(5, QStringLiteral("JPY")).toPlainText(), "5");
    EXPECT_EQ(Money::ofMinor(-5, QStringLiteral("BHD")).toPlainText(), "-0.005");
    // The smallest qint64 has no positive counterpart, so printing cannot simply negate the amount
    // and put a minus in front.
    EXPECT_EQ(Money::ofMinor(std::numeric_limits<qint64>::min(), QStringLiteral("USD")).toPlainText(),
              "-92233720368547758.08");
}

TEST(Money, ArithmeticIsExactAndGuarded) {
    // Adding 0.1 ten times in doubles gives 0.9999999999999999; in minor units it is ten times 10,
    // exactly 100.
    const Money tenCents = *Money::parse(u"0.1", QStringLiteral("USD"));
    Money sum = Money::zero(QStringLiteral("USD"));
    for (int i = 0; i < 10; ++i) {
        sum += tenCents;
    }
    EXPECT_EQ(sum, *Money::parse(u"1", QStringLiteral("USD")));
    EXPECT_EQ((sum - tenCents * 3).toPlainText(), "0.70");
    EXPECT_EQ((-sum).toPlainText(), "-1.00");
    EXPECT_LT(tenCents, sum);
    EXPECT_GT(sum, -sum);
    EXPECT_TRUE((sum - sum).isZero());
    EXPECT_TRUE((-sum).isNegative());

    const Money usd = Money::ofMinor(1, QStringLiteral("USD"));
    const Money php = Money::ofMinor(1, QStringLiteral("PHP"));
    EXPECT_NE(usd, php);
    EXPECT_THROW(usd + php, std::invalid_argument);
    EXPECT_THROW((void)(usd < php), std::invalid_argument);

    const Money most = Money::ofMinor(std::numeric_limits<qint64>::max(), QStringLiteral("USD"));
    EXPECT_THROW(most + usd, std::overflow_error);
    // The first subtraction lands on the smallest qint64 and still fits; only the second one
    // overflows.
    EXPECT_THROW(-most - usd - usd, std::overflow_error);
    EXPECT_THROW(most * 2, std::overflow_error);
    // The inner result is that smallest value, and negating it is what overflows.
    EXPECT_THROW(-(-most - usd), std::overflow_error);
}

TEST(Money, FormatsLikeTheDoubleFormatButExactly) {
    EXPECT_EQ(Fmt::money(*Money::parse(u"1234.5", QStringLiteral("USD"))), "$1,234.50");
    EXPECT_EQ(Fmt::money(Money::zero(QStringLiteral("USD"))), "$0.00");
    EXPECT_EQ(Fmt::money(*Money::parse(u"-0.05", QStringLiteral("USD"))), "-$0.05");
    EXPECT_EQ(Fmt::money(*Money::parse(u"1234.5", QStringLiteral("PHP"))), QStringLiteral("\u20B11,234.50"));
    EXPECT_EQ(Fmt::money(*Money::parse(u"1235", QStringLiteral("JPY"))), QStringLiteral("\u00A51,235"));
    // A double cannot hold this amount; the exact form keeps every cent.
    EXPECT_EQ(Fmt::money(*Money::parse(u"90071992547409.93", QStringLiteral("USD"))), "$90,071,992,547,409.93");
    // These amounts are small enough for a double to give the right cents, so both overloads must
    // print the same text.
    for (const char* text : {"0.07", "19.99", "-1234567.89", "1000000"}) {
        const Money money = *Money::parse(QString::fromLatin1(text), QStringLiteral("USD"));
        EXPECT_EQ(Fmt::money(money), Fmt::money(std::stod(text))) << text;
    }
    // The code form: a plain space after the code, the same digits.
    EXPECT_EQ(Fmt::moneyWithCode(*Money::parse(u"1234.5", QStringLiteral("PHP"))), "PHP 1,234.50");
    EXPECT_EQ(Fmt::moneyWithCode(*Money::parse(u"-90071992547409.93", QStringLiteral("PHP"))), "-PHP 90,071,992,547,409.93");
}

}  // namespace
}  // namespace zelmo
