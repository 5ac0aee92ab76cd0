/*
 * Builds the cell editor dialog for one column and one row and checks what it saves, shows,
 * refuses and answers for the different column types. The fixture replaces the agent provider with
 * a fixed list that counts its loads and can be made to fail. Some tests call `_save` directly to
 * check how a value is converted, while others wait on `ask` and press buttons or keys to check
 * how the dialog closes. The last test only writes pictures of the dialogs.
 */
#include "screen_fixture.h"
#include "../widgets/ui_shot.h"

#include "features/client_sheet/presentation/zelmo_cell_editor.h"
#include "features/client_sheet/presentation/zelmo_cell_editor_agents.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <stdexcept>

using namespace zelmo;

namespace {

// The key has to stay the one `rowWith` writes its value under, or the editor would not find the
// stored value.
ZelmoColumn column(const char* type, QStringList options = {}) {
    ZelmoColumn result;
    result.id = QStringLiteral("c");
    result.key = QStringLiteral("status");
    result.label = QStringLiteral("Status");
    result.type = ZelmoColumnType::fromWire(QString::fromLatin1(type));
    result.options = std::move(options);
    result.isSystem = true;
    return result;
}

ZelmoRow rowWith(Json value) {
    return ZelmoRow::fromMap(Json{{"id", "r1"}, {"day_id", "d1"}, {"status", std::move(value)}});
}

class ZelmoCellEditorTest : public test::ScreenFixture {
protected:
    // `agentsFail` is read when the list loads, so a test has to set it before it builds its first
    // agent editor. The exception is thrown inside the coroutine and reaches whoever awaits the
    // list.
    ZelmoCellEditorTest() {
        startContainer({state::overrideWith(zelmoAgentsProvider, [this](state::Ref&) -> QCoro::Task<std::vector<ZelmoRepository::Agent>> {
            ++agentLoads;
            if (agentsFail) {
                throw std::runtime_error("offline");
            }
            co_return std::vector<ZelmoRepository::Agent>{{QStringLiteral("u2"), QStringLiteral("Zed Agent")},
                                                          {QStringLiteral("u1"), QStringLiteral("Ann Agent")}};
        })});
    }

    // The dialog is returned without being shown. Only an agent column has to wait, until its
    // combo box exists. With `agentsFail` set the wait ends at once, so the caller must wait for
    // the error text itself.
    std::unique_ptr<ZelmoCellEditor> editor(const ZelmoColumn& c, const ZelmoRow& r) {
        auto made = std::make_unique<ZelmoCellEditor>(*container, c, r);
        waitFor([&] { return c.type != ZelmoColumnType::agent || made->choices() || agentsFail; }, 2000);
        QCoreApplication::processEvents();
        return made;
    }

    // Starts at zero for each test, since GoogleTest builds a new fixture every time.
    int agentLoads = 0;
    bool agentsFail = false;
};

}  // namespace

TEST_F(ZelmoCellEditorTest, SavesTheValueOfEachTypeOfEditor) {
    using Edit = std::function<void(ZelmoCellEditor&)>;
    const Edit nothing = [](ZelmoCellEditor&) {};
    const auto typeLine = [](const char* text) { return Edit([text](ZelmoCellEditor& e) { e.line()->setText(QString::fromUtf8(text)); }); };
    // None where the text is refused and nothing may be saved.
    const struct {
        const char* name;
        ZelmoColumn column;
        Json stored;
        // A combo box edit emits `activated` itself, because Qt sends that signal for a user's
        // choice and not for `setCurrentIndex`. Entry 0 stands for no value, so index 2 of Yes and
        // No is "No", and index 2 of the agents is "u1", the second one loaded.
        Edit edit;
        // A JSON null is a value that is saved and empties the cell. Only an empty optional means
        // that saving was refused.
        std::optional<Json> saved;
    } cases[] = {
        {"text trimmed", column("text"), "old", [](ZelmoCellEditor& e) { e.textBox()->setPlainText(QStringLiteral("  Ann  ")); }, "Ann"},
        {"text blank", column("text"), "old", [](ZelmoCellEditor& e) { e.textBox()->setPlainText(QStringLiteral("   ")); }, nullptr},
        {"number with separators", column("number"), nullptr, typeLine("$1,250"), 1250},
        {"number decimal", column("number"), nullptr, typeLine("12.50"), 12.5},
        {"number negative", column("number"), nullptr, typeLine("-3"), -3},
        {"number two points", column("number"), 7, typeLine("1.2.3"), std::nullopt},
        {"number lone minus", column("number"), 7, typeLine("-"), std::nullopt},
        {"number with a letter", column("number"), 7, typeLine("75k"), std::nullopt},
        {"number range", column("number"), 700, typeLine("700-720"), std::nullopt},
        {"number range spaced", column("number"), 700, typeLine("680 - 700"), std::nullopt},
        {"number blank", column("number"), 7, typeLine("  "), nullptr},
        {"phone as typed", column("phone"), nullptr, typeLine(" (212) 555-0101 "), "(212) 555-0101"},
        {"phone blank", column("phone"), "555", typeLine("   "), nullptr},
        {"phone not dialable", column("phone"), "555", typeLine("555-12"), std::nullopt},
        {"dropdown unknown stored value kept", column("dropdown", {"Yes", "No"}), "Maybe", nothing, "Maybe"},
        {"dropdown picked", column("dropdown", {"Yes", "No"}), "Yes",
         [](ZelmoCellEditor& e) { e.choices()->setCurrentIndex(2); emit e.choices()->activated(2); }, "No"},
        {"dropdown none picked", column("dropdown", {"Yes", "No"}), "Yes",
         [](ZelmoCellEditor& e) { e.choices()->setCurrentIndex(0); emit e.choices()->activated(0); }, nullptr},
        {"agent unknown id kept", column("agent"), "u9", nothing, "u9"},
        {"agent picked", column("agent"), nullptr,
         [](ZelmoCellEditor& e) { e.choices()->setCurrentIndex(2); emit e.choices()->activated(2); }, "u1"},
        {"date with a time of day", column("date"), "2026-03-05T18:00:00", nothing, "2026-03-05"},
        {"date picked", column("date"), nullptr, [](ZelmoCellEditor& e) { e.setChosenDate(QDate(2026, 3, 3)); }, "2026-03-03"},
        {"date unreadable", column("date"), "soon", nothing, nullptr},
        {"time with seconds", column("time"), "14:05:59", nothing, "14:05:00"},
        {"time picked", column("time"), nullptr, [](ZelmoCellEditor& e) { e.setChosenTime(QTime(9, 30)); }, "09:30:00"},
        {"time part not a number", column("time"), "x:15", nothing, "00:15:00"},
        {"time without colon", column("time"), "930", nothing, nullptr},
    };
    // The cases with no edit show what opening and saving alone does. An unknown option or agent
    // id comes back unchanged, a date loses its time of day, and "14:05:59" becomes "14:05:00". A
    // date that cannot be read, or a time without a colon, becomes null, while "x:15" keeps its
    // minutes and gives "00:15:00".
    for (const auto& c : cases) {
        const auto shown = editor(c.column, rowWith(c.stored));
        c.edit(*shown);
        const std::optional<Json> saved = shown->_save();
        // Has to stop the test on a mismatch, since `c.saved` is dereferenced below whenever
        // something was saved.
        ASSERT_EQ(saved.has_value(), c.saved.has_value()) << c.name;
        if (saved) {
            EXPECT_EQ(*saved, *c.saved) << c.name << ": " << saved->dump();
            // JSON equality treats 1250 and 1250.0 as the same, so the kind of number is compared
            // separately: "$1,250" must be stored as an integer, "12.50" as a fraction.
            EXPECT_EQ(saved->is_number_integer(), c.saved->is_number_integer()) << c.name;
        }
    }
}

// A number that does not read as one is refused with a note under the field: the dialog stays open
// with the text, and the cell keeps its value.
TEST_F(ZelmoCellEditorTest, ANumberThatDoesNotReadIsRefused) {
    ZelmoCellEditor shown(*container, column("number"), rowWith(700));
    // The outer optional stays empty while the dialog is open. The inner one is empty when the
    // dialog was closed without a result.
    std::optional<std::optional<ZelmoCellResult>> answer;
    // The dialog and the answer are passed as parameters, not captured: the lambda is a temporary
    // that is gone after this statement, while its coroutine is still suspended and needs both
    // references.
    [](ZelmoCellEditor& dialog, auto& answer) -> QCoro::Task<> { answer = co_await dialog.ask(); }(shown, answer);
    settle();
    for (const char* typed : {"75k", "700-720"}) {
        shown.line()->clear();
        QTest::keyClicks(shown.line(), QString::fromLatin1(typed));
        EXPECT_FALSE(shown.hint()->isHidden()) << typed;
        EXPECT_EQ(shown.hint()->text(), QStringLiteral("Not a number. Type it in digits, like 75000 or 12.5")) << typed;
        EXPECT_FALSE(shown.saveButton()->isEnabled()) << typed;
        // Return and the button are both tried, since either could save. Neither may close the
        // dialog or change the text.
        QTest::keyClick(shown.line(), Qt::Key_Return);
        shown.saveButton()->click();
        settle();
        EXPECT_TRUE(shown.isVisible()) << typed;
        EXPECT_EQ(shown.line()->text(), QString::fromLatin1(typed));
        EXPECT_FALSE(answer) << typed;
    }
    // Text that reads as a number lifts the refusal in the same dialog, and "$75,000" is answered
    // as 75000.
    shown.line()->setText(QStringLiteral("$75,000"));
    EXPECT_TRUE(shown.hint()->isHidden());
    ASSERT_TRUE(shown.saveButton()->isEnabled());
    shown.saveButton()->click();
    ASSERT_TRUE(waitFor([&] { return answer.has_value(); }));
    ASSERT_TRUE(answer->has_value());
    EXPECT_EQ((*answer)->value, Json(75000));
}

TEST_F(ZelmoCellEditorTest, ShowsChoicesDatesAndThePhoneHint) {
    auto dropdown = editor(column("dropdown", {"Yes", "No"}), rowWith("Maybe"));
    // "Maybe" is not among the options, so the box shows its empty entry, though saving untouched
    // would keep "Maybe". The three entries are "--", "Yes" and "No".
    EXPECT_EQ(dropdown->choices()->currentText(), QStringLiteral("--"));
    EXPECT_EQ(dropdown->choices()->count(), 3);

    auto agent = editor(column("agent"), rowWith("u1"));
    ASSERT_NE(agent->choices(), nullptr);
    EXPECT_EQ(agent->choices()->itemText(0), QStringLiteral("Unassigned"));
    EXPECT_EQ(agent->choices()->currentText(), QStringLiteral("Ann Agent"));
    // A second agent editor uses the list already loaded.
    editor(column("agent"), rowWith(nullptr));
    EXPECT_EQ(agentLoads, 1);

    auto date = editor(column("date"), rowWith("2026-03-05"));
    EXPECT_EQ(date->shown()->text(), QStringLiteral("3/5/2026"));
    EXPECT_EQ(editor(column("date"), rowWith(nullptr))->shown()->text(), QStringLiteral("No date set"));
    EXPECT_EQ(editor(column("time"), rowWith(nullptr))->shown()->text(), QStringLiteral("No time set"));

    auto phone = editor(column("phone"), rowWith(nullptr));
    EXPECT_TRUE(phone->hint()->isHidden());
    phone->line()->setText(QStringLiteral("(212) 555-0101"));
    // The ten digits typed gain the prefix +1 in the hint only; the cell stores the phone as
    // typed.
    EXPECT_EQ(phone->hint()->text(), QStringLiteral("Dialable as +12125550101"));
    EXPECT_TRUE(phone->saveButton()->isEnabled());
    // A number that is no valid number is not stored.
    for (const char* typed : {"555-12", "212555O1O1abc"}) {
        // The second text has the letter O where zeros would be. Letters are not read as digits,
        // so it is refused like the one that is too short.
        phone->line()->setText(QString::fromLatin1(typed));
        EXPECT_EQ(phone->hint()->text(), QStringLiteral("Not a dialable number")) << typed;
        EXPECT_FALSE(phone->saveButton()->isEnabled()) << typed;
    }
    // Blank is allowed, because it saves null and so empties the cell.
    phone->line()->setText(QStringLiteral("   "));
    EXPECT_TRUE(phone->hint()->isHidden());
    EXPECT_TRUE(phone->saveButton()->isEnabled());
}

TEST_F(ZelmoCellEditorTest, AgentListFailureKeepsTheStoredId) {
    agentsFail = true;
    auto agent = editor(column("agent"), rowWith("u7"));
    // `editor` does not wait for a failed load, so the message may still be on its way here.
    EXPECT_TRUE(waitFor([&] { return labelTexts(agent.get()).contains(QStringLiteral("Could not load the agent list.")); }));
    EXPECT_EQ(agent->choices(), nullptr);
    // With no combo box to read from, saving must give back the stored id, or a failed load would
    // wipe the agent from the cell.
    EXPECT_EQ(agent->_save(), Json("u7"));
}

TEST_F(ZelmoCellEditorTest, ClearCancelAndEscapeAnswerAsTheyShould) {
    // Cancel and escape answer with no result, which leaves the cell alone. Clear answers with a
    // result that holds JSON null, so the two must not be mixed up.
    const struct {
        const char* name;
        std::function<void(ZelmoCellEditor&)> finish;
        std::optional<ZelmoCellResult> answer;
    } cases[] = {
                {"save", [](ZelmoCellEditor& e) { e.saveButton()->click(); }, ZelmoCellResult{Json("typed")}},
        {"cancel", [](ZelmoCellEditor& e) { e.cancelButton()->click(); }, std::nullopt},
        {"escape", [](ZelmoCellEditor& e) { QTest::keyClick(&e, Qt::Key_Escape); }, std::nullopt},
        {"clear", [](ZelmoCellEditor& e) { e.clearButton()->click(); }, ZelmoCellResult{Json()}},
    };
    for (const auto& c : cases) {
        auto* shown = new ZelmoCellEditor(*container, column("text"), rowWith("old"), window.get());
        shown->textBox()->setPlainText(QStringLiteral("typed"));
        std::optional<std::optional<ZelmoCellResult>> answer;
        // Capturing by reference works here because the lambda has a name and outlives the
        // coroutine's wait within this round of the loop.
        auto asking = [&]() -> QCoro::Task<> {
            QCoro::Task<std::optional<ZelmoCellResult>> waiting = shown->ask();
            answer = co_await std::move(waiting);
        };
        // The coroutine runs up to its wait on `ask` right away, so the dialog is already waiting
        // when `finish` presses a button or key.
        QCoro::Task<> task = asking();
        c.finish(*shown);
        ASSERT_TRUE(waitFor([&] { return answer.has_value(); })) << c.name;
        EXPECT_EQ(*answer, c.answer) << c.name;
        // Deleted only after the answer has arrived, since the coroutine uses the dialog until
        // then.
        delete shown;
    }
}

TEST_F(ZelmoCellEditorTest, TheTextBoxGrowsFromOneLineToThree) {
    auto shown = editor(column("text"), rowWith("one"));
    shown->QDialog::show();
    QPlainTextEdit* box = shown->textBox();
    // Events are processed before the height is read, because Qt applies layout changes through
    // posted events.
    const auto heightWith = [&](const char* text) {
        box->setPlainText(QString::fromLatin1(text));
        QCoreApplication::processEvents();
        return box->height();
    };
    const int one = heightWith("one");
    const int two = heightWith("one\ntwo");
    const int three = heightWith("1\n2\n3");
    EXPECT_LT(one, two);
    EXPECT_LT(two, three);
    EXPECT_EQ(heightWith("1\n2\n3\n4\n5"), three) << "more lines scroll";
    // The box also shrinks again: after five lines, an empty text brings it back to the height of
    // one line.
    EXPECT_EQ(heightWith(""), one);
}

TEST_F(ZelmoCellEditorTest, Shots) {
    // The macro has to expand to a string literal, as `QStringLiteral` accepts nothing else.
    const QString folder = QStringLiteral(ZELMO_UI_SHOTS_DIR) + QStringLiteral("/client-sheet");
    const struct {
        const char* name;
        ZelmoColumn column;
        Json stored;
        std::function<void(ZelmoCellEditor&)> edit;
    } cases[] = {
        {"editor-text", column("text"), "Call after 5 pm", {}},
        {"editor-number", column("number"), 72500, {}},
        {"editor-date", column("date"), "2026-03-05", {}},
        {"editor-time", column("time"), "14:30:00", {}},
        {"editor-dropdown", column("dropdown", {"Booked", "Cancelled"}), "Booked", {}},
        {"editor-agent", column("agent"), "u1", {}},
        {"editor-phone", column("phone"), "(212) 555-0101", {}},
        {"editor-phone-not-dialable", column("phone"), "555-12", {}},
    };
    for (const auto& c : cases) {
        // The helper waits for the agent list, so that picture shows the loaded choices.
        auto shown = editor(c.column, rowWith(c.stored));
        // Shown and given a round of events first, so that the dialog has its final layout when
        // the picture is taken.
        shown->QDialog::show();
        QCoreApplication::processEvents();
        test::saveUiShot(shown.get(), folder, QString::fromLatin1(c.name));
    }
}
