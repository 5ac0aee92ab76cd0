/*
 * Opens the payslips screen for a signed-in agent over scripted HTTP replies, then reads what it
 * shows from its stat cards, payslip cards, labels and buttons. The fixture answers payroll item
 * requests with its current status and rows, so a test sets those first and then loads or
 * refreshes the screen. The tests cover released payslips with their totals and order, a list with
 * nothing released, and a reload that fails. Screenshots of these states are saved along the way.
 */
#include "../widgets/ui_shot.h"
#include "screen_fixture.h"

#include "features/payroll/presentation/my_payslips_screen.h"
#include "features/payroll/presentation/widgets/payslip_card.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/stat_card_row.h"

#include <QApplication>
#include <QFontInfo>
#include <QPushButton>
#include <QRegularExpression>

using namespace zelmo;

namespace {

// Used both for the fixture's user and for the user_id of the rows, so the payslips belong to
// whoever is signed in.
const QString kOwnId = QStringLiteral("00000000-0000-0000-0000-00000000a001");

// One payroll item row as the backend embeds it.
Json payslip(const char* id, const char* status, const char* net, const char* periodStart, const char* periodEnd,
             const Json& role = "agent") {
    // Apart from net, the pay figures are the same in each row, so a total over three rows is
    // three times one figure. The net comes as JSON text, which lets a test pass 10000 as an
    // integer or 12000.5 as a fraction. A null periodEnd also makes the payout date null.
    return Json{{"id", id},
                {"run_id", std::string("run-") + id},
                {"user_id", kOwnId.toStdString()},
                {"basic_pay", 9000},
                {"night_differential", 850.5},
                {"overtime_pay", 0},
                {"holiday_pay", 0},
                {"bonus", 1500},
                {"gross_pay", 11350.5},
                {"sss_ee", 405},
                {"philhealth_ee", 225},
                {"pagibig_ee", 100},
                {"withholding_tax", 120.25},
                {"loan_deductions", 0},
                {"total_deductions", 850.25},
                {"net_pay", Json::parse(net)},
                {"profiles", {{"full_name", "Dana Demo"}, {"role", role}}},
                {"payroll_runs",
                 {{"status", status},
                  {"pay_periods", {{"period_start", periodStart ? Json(periodStart) : Json(nullptr)},
                                   {"period_end", periodEnd ? Json(periodEnd) : Json(nullptr)},
                                   {"payout_date", periodEnd ? Json("2026-03-20") : Json(nullptr)}}}}}};
}

class MyPayslipsScreenTest : public test::ScreenFixture {
protected:
    MyPayslipsScreenTest() : ScreenFixture(kOwnId) {
        EXPECT_FALSE(QFontInfo(QApplication::font()).family().isEmpty()) << "no font";
        // The handler reads status and rows when a request arrives, not when it is installed, so a
        // test can change them between two loads. Requests for other paths get an empty array.
        transport->handler = [this](const supabase::HttpRequest& request) {
            return request.url.path().endsWith(QLatin1String("payroll_items")) ? supabase::test::jsonReply(status, rows)
                                                                              : supabase::test::jsonReply(200, Json::array());
        };
        startContainer({});
        startRouter({QStringLiteral("/"), QStringLiteral("/my-payslips")}, QStringLiteral("/my-payslips"));
        signIn(AppRole::agent);
    }
    ~MyPayslipsScreenTest() override { closeScreen(); }

    MyPayslipsScreen* openAndLoad(int width = 1280) {
        auto* screen = open<MyPayslipsScreen>(width, 900);
        // The skeleton is the loading placeholder and is recognised by its class name. Once other
        // content has replaced it, either the payslips or a panel is there to be examined.
        EXPECT_TRUE(waitFor([&] { return screen->content() && !screen->content()->inherits("zelmo::TableSkeleton"); }));
        return screen;
    }
    QString shots() const { return QStringLiteral(ZELMO_UI_SHOTS_DIR "/payroll"); }

    int status = 200;
    Json rows = Json::array();
};

TEST_F(MyPayslipsScreenTest, TotalsCoverEveryReleasedPayslipNewestFirst) {
    // Three of the four rows count as released: paid, approved and locked. The draft has a net of
    // 999999, so letting it in by mistake would show at once in the totals.
    rows = Json::array({payslip("a", "paid", "10000", "2026-03-01", "2026-03-15"),
                        payslip("b", "approved", "12000.5", "2026-03-16", "2026-03-31", nullptr),
                        payslip("c", "draft", "999999", "2026-04-01", "2026-04-15"),
                        payslip("d", "locked", "9500", nullptr, nullptr)});
    MyPayslipsScreen* screen = openAndLoad();
    const QStringList stats = statTexts(screen->content()->findChild<StatCardRow*>());
    // Gross is 3 x 11,350.50 = 34,051.50, tax is 3 x 120.25 = 360.75, and net is 10,000 +
    // 12,000.50 + 9,500 = 31,500.50.
    EXPECT_EQ(stats, QStringList({QStringLiteral("PAYSLIPS|3"), QStringLiteral("TOTAL GROSS|₱34,051.50"),
                                  QStringLiteral("TOTAL NET|₱31,500.50"), QStringLiteral("TAX WITHHELD|₱360.75")}));
    const QList<PayslipCard*> cards = screen->content()->findChildren<PayslipCard*>();
    // The rows arrive as a, b, c, d but the cards are expected as b, a, d: the later period first,
    // and the row without dates last. The checks below index the cards, so a wrong count has to
    // stop the test here.
    ASSERT_EQ(cards.size(), 3);
    // An approved run is not paid yet: its payout date is a plan until the run is paid.
    const QStringList first = labelTexts(cards[0]);
    EXPECT_TRUE(first.contains(QStringLiteral("Payout Mar 20, 2026"))) << first.join('|').toStdString();
    EXPECT_TRUE(first.filter(QRegularExpression(QStringLiteral("^Paid "))).isEmpty()) << first.join('|').toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("approved"))) << first.join('|').toStdString();
    EXPECT_TRUE(labelTexts(cards[1]).contains(QStringLiteral("Paid Mar 20, 2026"))) << labelTexts(cards[1]).join('|').toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Agent"))) << "the signed-in user's role stands in for a missing one";
    // Row d has no period dates, so its card falls back to a plain title.
    EXPECT_TRUE(labelTexts(cards[2]).contains(QStringLiteral("Pay period")));
    test::saveUiShot(screen, shots(), QStringLiteral("payslips"));
    test::saveUiShot(cards[0], shots(), QStringLiteral("payslip-card"));
}

TEST_F(MyPayslipsScreenTest, NothingReleasedAndFailuresHaveTheirPanels) {
    // The reply holds two rows, yet the empty panel is expected: draft and reversed runs are left
    // out by the screen, not by the backend.
    rows = Json::array({payslip("c", "draft", "1", "2026-04-01", "2026-04-15"), payslip("e", "reversed", "1", nullptr, nullptr)});
    MyPayslipsScreen* screen = openAndLoad();
    EXPECT_TRUE(labelTexts(screen->content()).contains(QStringLiteral("No payslips yet")));
    QApplication::processEvents();
    test::saveUiShot(screen, shots(), QStringLiteral("payslips-empty"));

    // The next request picks up the new status and body, so the refresh fails on a screen that had
    // already loaded. The wait is needed because the old panel can stay up until the reply is
    // handled.
    status = 500;
    rows = Json{{"message", "database unavailable"}};
    screen->refreshButton()->click();
    ASSERT_TRUE(waitFor([&] { return labelTexts(screen->content()).contains(QStringLiteral("Something went wrong")); }));
    EXPECT_TRUE(buttonTexts(screen->content()).contains(QStringLiteral("Try again")));
    QApplication::processEvents();
    test::saveUiShot(screen, shots(), QStringLiteral("payslips-error"));
}

}  // namespace
