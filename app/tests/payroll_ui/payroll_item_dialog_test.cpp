/*
 * Exercises the dialog that adds, edits or removes one employee's line in a payroll run. The
 * fixture scripts the employee list, the lines already in the run and the outcome of a save, then
 * opens the dialog over an empty window and waits for the employees to load. Tests type into the
 * amount fields by index, await save() or remove(), and compare the totals, the errors and the
 * rows sent. A refused save must leave the dialog open with the typed amounts intact.
 */
#include "../widgets/ui_shot.h"
#include "screen_fixture.h"

#include "features/payroll/presentation/payroll_item_dialog.h"
#include "core/notifications/toast_bar.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/info_note.h"
#include "shared/widgets/text_field.h"

#include "testing/await.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace zelmo;

namespace {

const QString kOwnId = QStringLiteral("00000000-0000-0000-0000-00000000a001");

class PayrollItemDialogTest : public test::ScreenFixture {
protected:
    PayrollItemDialogTest() : ScreenFixture(kOwnId) {
        // Reads and saves share the payroll_items path and differ by method, so GET returns the
        // run's lines and POST returns the scripted save result. A save status below 300 is
        // answered with an empty array, any other with saveError.
        transport->handler = [this](const supabase::HttpRequest& request) {
            const QString path = request.url.path();
            if (path.endsWith(QLatin1String("/profiles"))) {
                return supabase::test::jsonReply(200, Json::array({{{"id", "u-2"}, {"full_name", "Zed Cruz"}, {"role", "agent"}},
                                                                   {{"id", "u-1"}, {"full_name", "Ana Reyes"}, {"role", nullptr}}}));
            }
            if (path.endsWith(QLatin1String("/payroll_items")) && request.method == "POST") {
                return supabase::test::jsonReply(saveStatus, saveStatus < 300 ? Json::array() : saveError);
            }
            if (path.endsWith(QLatin1String("/payroll_items")) && request.method == "GET") {
                return supabase::test::jsonReply(200, runItems);
            }
            return supabase::test::jsonReply(200, Json::array());
        };
        startContainer({});
        startRouter({QStringLiteral("/"), QStringLiteral("/payroll")}, QStringLiteral("/payroll"));
        signIn(AppRole::superAdmin);
        // A blank widget is shown to serve as the dialog's parent window.
        show(new QWidget, 900, 700);
    }
    ~PayrollItemDialogTest() override {
        // The dialog goes before its parent screen. Deleting it is harmless if it is already gone,
        // because the QPointer is then null.
        delete dialog;
        closeScreen();
    }

    // offered is the number of employees the list should hold once loaded. It is 2 for the two
    // scripted profiles, and 1 when one of them already has a line in the run.
    PayrollItemDialog* openDialog(std::optional<PayrollItem> item = std::nullopt, int offered = 2) {
        dialog = new PayrollItemDialog(*container, QStringLiteral("run-1"), std::move(item), shownScreen());
        dialog->open();
        EXPECT_TRUE(waitFor([&] { return dialog->employee()->combo()->count() == offered; }));
        return dialog;
    }
    // Fields go by position: the saved rows below show that 0 is basic_pay and 9 is
    // loan_deductions.
    void type(int field, const char* text) { dialog->amountField(field)->setText(QString::fromUtf8(text)); }

    // A QPointer turns null when the dialog is destroyed, which lets a test check that it survived
    // a failed save.
    QPointer<PayrollItemDialog> dialog;
    int saveStatus = 201;
    Json saveError = Json{{"message", "down"}};
    Json runItems = Json::array();
};

TEST_F(PayrollItemDialogTest, TotalsFollowTheTypingAndOnlyPlainAmountsPass) {
    openDialog();
    type(0, "25,000.50");
    // 1.005 has to round up to 1.01, although the nearest double lies slightly below 1.005 and
    // plain rounding to cents would give 1.00. The net is then 25,000.50 - 1.01 = 24,999.49.
    type(5, "1.005");
    EXPECT_EQ(dialog->grossLabel()->text(), QStringLiteral("₱25,000.50"));
    EXPECT_EQ(dialog->deductionsLabel()->text(), QStringLiteral("₱1.01"));
    EXPECT_EQ(dialog->netLabel()->text(), QStringLiteral("₱24,999.49"));
    EXPECT_FALSE(dialog->negativeNote()->isVisibleTo(dialog));

    // NaN, Infinity and 1e3 are forms that a general number parser may accept, so they are refused
    // by name here. Thirteen digits are refused too. A negative amount gets its own message, while
    // an empty field passes.
    struct Case {
        const char* text;
        std::optional<QString> message;
    } const cases[] = {
        {"", std::nullopt},           {" 1,234.50 ", std::nullopt},       {"NaN", QStringLiteral("Enter a number.")},
        {"Infinity", QStringLiteral("Enter a number.")}, {"1e3", QStringLiteral("Enter a number.")},
        {"1234567890123", QStringLiteral("Enter a number.")}, {"PHP 1,234.50", QStringLiteral("Enter a number.")},
        {"abc", QStringLiteral("Enter a number.")}, {"-25.00", QStringLiteral("Cannot be negative.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PayrollItemDialog::checkAmount(QString::fromUtf8(c.text)), c.message);
    }

    // Nothing is sent until an employee is picked and every amount passes.
    type(1, "-5");
    // Both problems are reported by the same attempt: the bad amount at its field and the missing
    // employee under the list.
    zelmo::testing::await(dialog->save());
    EXPECT_EQ(dialog->amountField(1)->error(), QStringLiteral("Cannot be negative."));
    EXPECT_TRUE(dialog->employeeError()->isVisibleTo(dialog));
    EXPECT_EQ(dialog->employeeError()->text(), QStringLiteral("Pick an employee."));
    EXPECT_TRUE(sent(QStringLiteral("/payroll_items"), "POST").empty());
}

TEST_F(PayrollItemDialogTest, ANegativeNetWarnsButSavesTheExactAmounts) {
    openDialog();
    // Index 1 is Ana, u-1: the list has Zed first, as in the scripted reply.
    choose(dialog->employee(), 1);
    type(0, "1000");
    type(9, "1,500.25");
    EXPECT_TRUE(dialog->negativeNote()->isVisibleTo(dialog));
    // 1,000 - 1,500.25 = -500.25. The note is a warning and does not block the save.
    EXPECT_EQ(dialog->netLabel()->text(), QStringLiteral("-₱500.25"));
    QApplication::processEvents();
    QScrollBar* scroll = dialog->findChild<QScrollArea*>()->verticalScrollBar();
    scroll->setValue(scroll->maximum());  // the totals and the warning
    test::saveUiShot(dialog, QStringLiteral(ZELMO_UI_SHOTS_DIR "/payroll"), QStringLiteral("item-dialog-negative-net"));

    // The first save fails on purpose, to show that the dialog stays open and usable before the
    // second one succeeds.
    saveStatus = 500;
    zelmo::testing::await(dialog->save());
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
    EXPECT_EQ(dialog->amountField(9)->text(), QStringLiteral("1,500.25"));

    saveStatus = 201;
    zelmo::testing::await(dialog->save());
    const auto saves = sent(QStringLiteral("/payroll_items"), "POST");
    // One request for the refused save and one for the accepted save.
    ASSERT_EQ(saves.size(), 2u);
    const Json row = bodyOf(saves.back());
    EXPECT_EQ(row["user_id"], "u-1");
    // Comparing the dumped text also pins the form of the number: 1000 typed in the field is sent
    // as the floating value 1000.0.
    EXPECT_EQ(row["basic_pay"].dump(), "1000.0");
    EXPECT_EQ(row["loan_deductions"].dump(), "1500.25");
    EXPECT_EQ(row["net_pay"].dump(), "-500.25");
    // A new line has no id yet, so the row must not carry one.
    EXPECT_FALSE(row.contains("id"));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(PayrollItemDialogTest, AnExistingItemKeepsItsEmployeeAndCanBeRemoved) {
    // The employee, u-9, is not among the scripted profiles, so the name in the title has to come
    // from the item itself. Basic pay is the sole amount given.
    const PayrollItem item = PayrollItem::fromMap(Json{{"id", "i-1"}, {"run_id", "run-1"}, {"user_id", "u-9"}, {"basic_pay", 1500},
                                                       {"profiles", {{"full_name", "Gone Person"}}}});
    openDialog(item);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit Gone Person"));
    EXPECT_EQ(dialog->amountField(0)->text(), QStringLiteral("1500.00"));
    // An amount missing from the row is shown as an empty field, not as 0.00.
    EXPECT_EQ(dialog->amountField(1)->text(), QString());
    EXPECT_FALSE(dialog->employee()->isEnabled());
    EXPECT_TRUE(dialog->removeButton()->isVisibleTo(dialog));

    zelmo::testing::await(dialog->save());
    const auto saves = sent(QStringLiteral("/payroll_items"), "POST");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(bodyOf(saves.back())["user_id"], "u-9");
    // The save above already left the result at Accepted. Clearing it makes the last check speak
    // for remove() alone.
    dialog->setResult(0);
    zelmo::testing::await(dialog->remove());
    EXPECT_FALSE(sent(QStringLiteral("/payroll_items"), "DELETE").empty());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

// A new line is never written over an employee's existing one: whoever is in the run already is not
// offered, and an add the backend refuses as a second line (another admin added them meanwhile) says so
// and keeps everything typed.
TEST_F(PayrollItemDialogTest, AnAddNeverReplacesALineAlreadyInTheRun) {
    // Ana already has a line in the run, so Zed alone remains to be offered, at index 0.
    runItems = Json::array({{{"id", "i-1"}, {"run_id", "run-1"}, {"user_id", "u-1"}, {"basic_pay", 20000},
                             {"profiles", {{"full_name", "Ana Reyes"}}}}});
    openDialog(std::nullopt, 1);
    EXPECT_EQ(dialog->employee()->combo()->itemData(0).toString(), QStringLiteral("u-2"));

    choose(dialog->employee(), 0);
    type(4, "1,000");
    saveStatus = 409;
    // 23505 is PostgreSQL's code for a unique violation. The dialog has to turn it into advice for
    // the user instead of showing the database's text.
    saveError = Json{{"code", "23505"}, {"message", "duplicate key value violates unique constraint \"payroll_items_run_id_user_id_key\""}};
    zelmo::testing::await(dialog->save());
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->amountField(4)->text(), QStringLiteral("1,000"));
    ASSERT_FALSE(toasts().isEmpty());
    EXPECT_EQ(toasts().last()->message(), QStringLiteral("This employee is already in this payroll run. Open their line to change it."));

    // The add went as a plain insert, which the run's key refuses instead of merging.
    const auto saves = sent(QStringLiteral("/payroll_items"), "POST");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_FALSE(saves[0].url.query().contains(QLatin1String("on_conflict")));
    // PostgREST takes an upsert from a resolution preference in a header, with on_conflict naming
    // the key in the query, so both places are checked.
    for (const auto& [name, value] : saves[0].headers) {
        EXPECT_FALSE(value.contains("resolution")) << name.constData();
    }
}

}  // namespace
