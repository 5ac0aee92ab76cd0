/*
 * Drives the lead import dialog from choosing a file, through mapping columns and agents, to the
 * result, and checks both what it shows and what it sends. A test opens the dialog, hands the
 * picker a file, works the widgets and calls commit; the request bodies recorded by the transport
 * then show which batch and rows went out. The dialog pointer, transport, picker and clock are
 * shared through the fixture, so a test that deletes the dialog also clears the pointer. Reads run
 * on worker threads and some imports wait on a manual clock, hence the pumping of the event loop
 * between steps.
 */
#include "lead_import_fixture.h"

#include "core/notifications/action_reporter.h"
#include "core/utils/async/owner_gone.h"
#include "features/leads/application/lead_sheet_import.h"
#include "features/leads/presentation/lead_import_agent_picker.h"
#include "features/leads/presentation/lead_import_dialog.h"
#include "features/leads/presentation/lead_import_map_step.h"
#include "features/leads/presentation/lead_import_mapping_panel.h"
#include "features/leads/presentation/lead_import_preview.h"
#include "features/leads/presentation/lead_import_progress.h"
#include "features/leads/presentation/lead_import_result_step.h"
#include "features/leads/presentation/lead_import_upload_step.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_model.h"
#include "shared/widgets/filter_chip.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/text_field.h"

#include "testing/await.h"
#include "testing/event_loop.h"
#include "workbook_fixture.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThreadPool>

namespace zelmo::test {
namespace {

using namespace std::chrono_literals;
using zelmo::testing::pumpUntil;

// Four rows: two dialable phones, one that is not, one without a phone; a column that no field takes.
const QByteArray kCsv =
    "Mobile,Customer,E-Mail,Notes\n"
    "(212) 555-0100,Ada Lovelace,ada@example.test,first\n"
    "212-555-0101,dup,,second\n"
    "12,Bad Phone,,third\n"
    ",No Phone,,\n";

class LeadImportDialogTest : public LeadImportFixture {
protected:
    // Gives each test a started environment; the test on categories calls start() again with its
    // own list before it opens the dialog.
    void SetUp() override { start(); }

    LeadImportDialog* openWithSheet(const QString& fileName = QStringLiteral("tam.july.csv"), const QByteArray& bytes = kCsv) {
        openDialog();
        pick(writeFile(fileName, bytes));
        // EXPECT is used here because the ASSERT macros return without a value and so do not
        // compile in a function that returns a pointer.
        EXPECT_EQ(dialog->step(), LeadImportDialog::Step::mapping);
        return dialog;
    }
    // A click toggles: choosing the same agent twice deselects it, and the order of the clicks is
    // the order in which the agents are sent. A missing chip ends this helper alone, not the
    // calling test.
    void choose(const QString& agentId) {
        FilterChip* chip = dialog->mapStep()->agents()->chip(agentId);
        ASSERT_NE(chip, nullptr);
        chip->click();
        settle();
    }
    void mapField(const QString& key, int column) {
        AppDropdown* dropdown = dialog->mapStep()->mapping()->fieldDropdown(key);
        // The entry is found by the column number stored with it, since its position in the list
        // need not equal the column; -1 is the entry that leaves the field unmapped.
        const int index = dropdown->combo()->findData(column);
        ASSERT_GE(index, 0);
        dropdown->combo()->setCurrentIndex(index);
        // QComboBox emits activated for a choice by the user, not for setCurrentIndex, so the
        // signal is sent by hand to make this count as a real choice.
        emit dropdown->combo()->activated(index);
        settle();
    }
    // isHidden reads the row's own state, whereas isVisible would also be false whenever a parent
    // is not on screen.
    bool roundRobinShown() const { return !dialog->mapStep()->agents()->roundRobinRow()->isHidden(); }
    static QStringList labelTexts(const QWidget* widget) {
        QStringList texts;
        for (const QLabel* label : widget->findChildren<QLabel*>()) {
            texts.append(label->text());
        }
        return texts;
    }
};

TEST_F(LeadImportDialogTest, WalksFromUploadThroughMappingToTheResult) {
    openDialog();
    EXPECT_EQ(dialog->step(), LeadImportDialog::Step::upload);
    EXPECT_EQ(dialog->title()->text(), QString("Add leads"));
    EXPECT_EQ(dialog->importButton()->label(), QString("Import"));
    EXPECT_FALSE(dialog->importButton()->isEnabled());
    EXPECT_TRUE(dialog->chooseAnotherButton()->isHidden());

    // The read runs off the event loop; meanwhile the bar has no end and the button waits.
    picker->next = writeFile("tam.july.csv", kCsv);
    // A QCoro task starts running at once and returns at its first wait, so the reading state can
    // be checked here before the task is awaited.
    QCoro::Task<> reading = dialog->pickFile();
    EXPECT_TRUE(dialog->isReading());
    EXPECT_EQ(dialog->progress()->text(), QString("Reading tam.july.csv\u2026"));
    EXPECT_EQ(dialog->progress()->bar()->maximum(), 0);
    EXPECT_FALSE(dialog->uploadStep()->chooseButton()->isEnabled());
    zelmo::testing::await(std::move(reading));
    settle();
    EXPECT_EQ(picker->offered, QStringList({"xlsx", "xls", "csv"}));
    EXPECT_TRUE(dialog->progress()->isHidden());
    ASSERT_EQ(dialog->step(), LeadImportDialog::Step::mapping);
    LeadImportMapStep* map = dialog->mapStep();
    // Only the last extension is cut off: tam.july.csv becomes tam.july, with the inner dot kept.
    EXPECT_EQ(map->batchName()->text(), QString("tam.july"));
    EXPECT_EQ(map->fileLine(), QString("tam.july.csv  --  4 row(s), 4 column(s)"));
    // Of the four rows, the one with 12 and the one with an empty phone are unusable; the
    // remaining two make up the number on the button.
    EXPECT_EQ(map->warning(), QString("2 without a usable phone"));
    EXPECT_EQ(dialog->importButton()->label(), QString("Import 2 lead(s)"));
    EXPECT_EQ(map->agents()->agentNames(), QStringList({"Ben Agent", "Ada Agent"})) << "active agents only";
    EXPECT_FALSE(dialog->chooseAnotherButton()->isHidden());

    // The preview marks the phone column cell by cell.
    const DataTableModel* preview = map->preview()->table()->model();
    // Row 0 shows the number in its normal form and in the default colour. Row 2 keeps the text as
    // it was typed, in the danger colour, so that the user can find it in the sheet.
    ASSERT_EQ(preview->rowCount(), 4);
    EXPECT_EQ(preview->cell(preview->index(0, 0)).text, QString("+12125550100"));
    EXPECT_FALSE(preview->cell(preview->index(0, 0)).color.isValid());
    EXPECT_EQ(preview->cell(preview->index(2, 0)).text, QString("12"));
    EXPECT_EQ(preview->cell(preview->index(2, 0)).color, AppColors::danger());
    EXPECT_EQ(preview->cell(preview->index(2, 1)).text, QString("Bad Phone"));

    // Ada's chip is listed after Ben's but clicked first, so the check on the agent ids below can
    // tell the order of choice from the order of display.
    choose(kAgentA);
    choose(kAgentB);
    EXPECT_EQ(map->agents()->heading(), QString("Assign to (2 selected)"));
    ASSERT_TRUE(roundRobinShown());
    map->agents()->roundRobinRow()->toggle()->click();
    settle();
    commit();

    ASSERT_EQ(dialog->step(), LeadImportDialog::Step::result);
    EXPECT_EQ(dialog->title()->text(), QString("Import complete"));
    const std::vector<Json> batches = bodiesTo("/lead_batches");
    ASSERT_EQ(batches.size(), 2u) << "the insert and the final update";
    EXPECT_EQ(batches[0]["name"], "tam.july");
    EXPECT_EQ(batches[0]["file_name"], "tam.july.csv");
    EXPECT_EQ(batches[0]["total_rows"], 4);
    // Comparing the dumped text fixes the order of the keys as well. The -1 marks company as
    // unmapped, and Notes, which no field takes, is stored under its own heading.
    EXPECT_EQ(batches[0]["column_mapping"].dump(),
              R"({"phone":0,"full_name":1,"email":2,"company":-1,"Notes":3})");
    const std::vector<Json> chunks = bodiesTo("/rpc/import_lead_rows");
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0]["p_agent_ids"], Json::array({kAgentA.toStdString(), kAgentB.toStdString()})) << "chosen order";
    ASSERT_EQ(chunks[0]["p_rows"].size(), 2u) << "rows without a usable phone stay on this side";
    EXPECT_EQ(chunks[0]["p_rows"][0]["extra_data"].dump(), R"({"Notes":"first"})");

    LeadImportResultStep* result = dialog->resultStep();
    EXPECT_EQ(result->heading(), QString("1 lead(s) imported"));
    // Two rows were sent and the heading counts one of them as imported. The closing 2 stands for
    // the rows held back for their phones, the same 2 that the note offers a report on.
    EXPECT_EQ(result->figures(), QStringList({"1", "1", "0", "2"}));
    EXPECT_EQ(result->notes(), QStringList({"Download the error report for the 2 row(s) that could not be read."}));
    EXPECT_FALSE(dialog->errorReportButton()->isHidden());
    EXPECT_TRUE(dialog->cancelButton()->isHidden());
    EXPECT_TRUE(dialog->importButton()->isHidden());

    dialog->doneButton()->click();
    settle();
    EXPECT_EQ(dialog->outcome(), true);
}

// A refused Import says what is missing, and where the field or the choice to mend it is, the message
// standing there until it is mended.
TEST_F(LeadImportDialogTest, CommitChecksWarnWithoutTouchingTheBackend) {
    // The lambdas capture this and read the dialog pointer when they are called, so they work on
    // the dialog that the loop has just opened. A nullptr in the last field makes an empty
    // function, which the loop tests before calling.
    const struct {
        const char* what;
        bool withAgent;
        std::function<void()> arrange;
        const char* warning;
        std::function<std::optional<QString>()> shownThere;
    } cases[] = {
        {"blank batch name", true, [this] { dialog->mapStep()->batchName()->setText("   "); },
         "Give the batch a name, e.g. \"tam july\".", [this] { return dialog->mapStep()->batchName()->error(); }},
        {"phone not mapped", true, [this] { mapField("phone", -1); },
         "Map the phone column -- it is what a lead is matched on.", nullptr},
        {"no agent", false, [] {}, "Select at least one agent.",
         [this] { return dialog->mapStep()->agents()->problem(); }},
    };
    for (const auto& c : cases) {
        openWithSheet();
        if (c.withAgent) {
            choose(kAgentA);
        }
        c.arrange();
        commit();
        EXPECT_EQ(toastText(), QString(c.warning)) << c.what;
        if (c.shownThere) {
            EXPECT_EQ(c.shownThere(), QString(c.warning)) << c.what;
        }
        EXPECT_EQ(dialog->step(), LeadImportDialog::Step::mapping) << c.what;
        if (!c.withAgent) {
            choose(kAgentA);
            EXPECT_EQ(dialog->mapStep()->agents()->problem(), std::nullopt) << "choosing an agent mends it";
        }
        // Each case needs a fresh dialog, or a blank name or a lost mapping would carry over into
        // the next one and change which check refuses the import.
        delete dialog;
        dialog = nullptr;
    }
    // Checked after the loop, so one request from any of the three refused imports would fail it.
    EXPECT_TRUE(transport->requests.empty());
}

TEST_F(LeadImportDialogTest, UnmappingThePhoneCountsEveryRowAsUnusable) {
    openWithSheet();
    mapField("phone", -1);
    // Without a phone column no row can be matched, so the count goes from two unusable rows to
    // all four and the button offers none.
    EXPECT_EQ(dialog->mapStep()->warning(), QString("4 without a usable phone"));
    EXPECT_EQ(dialog->importButton()->label(), QString("Import 0 lead(s)"));
    // Another column is checked on worker threads; the count follows once the check is in.
    mapField("phone", 3);
    // While the check runs the button reads Import without a number, so a label that differs from
    // it marks the end of the check. The notes hold no phone number, which gives 0.
    ASSERT_TRUE(pumpUntil([&] { return dialog->importButton()->label() != QString("Import"); }));
    EXPECT_EQ(dialog->importButton()->label(), QString("Import 0 lead(s)"));
    EXPECT_FALSE(dialog->mapStep()->mapping()->extraChip(3)->isChecked()) << "a mapped column is no extra";
    mapField("phone", 0);
    // Nothing is pumped between the choice and this line, so the count has to come from the
    // earlier check of column 0.
    EXPECT_EQ(dialog->importButton()->label(), QString("Import 2 lead(s)")) << "a column checked before is not checked again";
    mapField("phone", -1);
    EXPECT_FALSE(dialog->mapStep()->mapping()->extraChip(0)->isChecked()) << "skip does not bring the column back";
}

TEST_F(LeadImportDialogTest, RoundRobinNeedsTwoAgentsAndPromisesAFairShare) {
    // Seven usable rows.
    QByteArray csv = "Phone,Name\n";
    // The phones run from 2125550100 to 2125550106, all different and dialable, so the share is
    // worked out from seven rows.
    for (int i = 0; i < 7; ++i) {
        csv += QByteArray("212555010") + QByteArray::number(i) + ",Lead\n";
    }
    openWithSheet("seven.csv", csv);
    EXPECT_EQ(dialog->mapStep()->agents()->chip(QStringLiteral("d0000000-0000-4000-8000-00000000000d")), nullptr)
        << "inactive agents are not offered";
    choose(kAgentA);
    EXPECT_FALSE(roundRobinShown());
    choose(kAgentB);
    ASSERT_TRUE(roundRobinShown());
    SwitchRow* row = dialog->mapStep()->agents()->roundRobinRow();
    row->toggle()->click();
    settle();
    EXPECT_TRUE(row->toggle()->isChecked());
    EXPECT_TRUE(labelTexts(row).contains(QString("Roughly 4 leads each"))) << "7 rows over 2 agents, rounded up";
    choose(kAgentB);  // deselected: the switch goes off and away
    EXPECT_FALSE(roundRobinShown());
    choose(kAgentB);
    // The switch must not remember its earlier state: bringing back the second agent shows the row
    // again, but round robin has to be switched on anew.
    EXPECT_FALSE(row->toggle()->isChecked());
    EXPECT_TRUE(labelTexts(row).contains(QString("Off -- the whole batch goes to the first selected agent")));

    commit();
    ASSERT_EQ(dialog->step(), LeadImportDialog::Step::result);
    const std::vector<Json> chunks = bodiesTo("/rpc/import_lead_rows");
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0]["p_agent_ids"], Json::array({kAgentA.toStdString()})) << "switch off: the first chosen only";
}

TEST_F(LeadImportDialogTest, HostileOrRefusedFilesLeaveTheDialogAsItWas) {
    // Entity b would expand to five times ten letters, just 50 characters, so the refusal expected
    // below does not depend on the size of the expanded text.
    const QByteArray laughs =
        zelmo::xlsx::testing::WorkbookFixture()
            .sheet("S", {})
            .part("xl/worksheets/sheet1.xml",
                  "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>"
                  "<worksheet><sheetData><row><c t=\"str\"><v>&b;</v></c></row></sheetData></worksheet>")
            .build();
    const QString large = writeFile("large.csv", {});
    // Resizing makes the file one byte longer than 100 MB without writing its contents, so the
    // case sits exactly past the limit.
    QFile(large).resize(qint64(100) * 1024 * 1024 + 1);
    const struct {
        QString path;
        const char* message;
    } cases[] = {
        {large, "That file is larger than 100 MB. Split it into smaller files."},
        {writeFile("long.csv", "Phone\n" + QByteArray("1\n").repeated(200'001)),
         "That file has more than 200,000 rows. Split it into smaller files."},
        {writeFile("entities.xlsx", laughs), "Something went wrong. Please try again."},
        {writeFile("damaged.xlsx", "PK\x03\x04 not really a workbook"), "Something went wrong. Please try again."},
        {writeFile("leads.pdf", "%PDF-1.4"), "Unsupported file type. Upload a .xlsx or .csv export."},
    };
    openWithSheet();
    // The agent and the typed name are set before going back to the upload step, so the end of the
    // test can show that they outlive five refused files.
    choose(kAgentA);
    dialog->mapStep()->batchName()->setText("kept name");
    dialog->chooseAnotherButton()->click();
    settle();
    ASSERT_EQ(dialog->step(), LeadImportDialog::Step::upload);
    for (const auto& c : cases) {
        pick(c.path);
        EXPECT_EQ(toastText(), QString(c.message)) << c.path.toStdString();
        EXPECT_EQ(dialog->step(), LeadImportDialog::Step::upload);
        // After a refusal the reading state must be undone in full; a button left disabled would
        // keep the user from choosing another file.
        EXPECT_FALSE(dialog->isReading());
        EXPECT_TRUE(dialog->progress()->isHidden());
        EXPECT_TRUE(dialog->uploadStep()->chooseButton()->isEnabled());
    }
    pick(writeFile("next.csv", kCsv));
    // Without a typed name the batch would be called next, after the file.
    EXPECT_EQ(dialog->mapStep()->batchName()->text(), QString("kept name")) << "a typed name is kept";
    EXPECT_EQ(dialog->mapStep()->agents()->heading(), QString("Assign to (1 selected)"));
}

TEST_F(LeadImportDialogTest, CancelledOrEmptyPicksChangeNothing) {
    openDialog();
    // An unset path is what the picker returns when the user cancels.
    picker->next.reset();
    zelmo::testing::await(dialog->pickFile());
    pick(writeFile("empty.csv", {}));
    // Shows that both picks reached the picker, so the unchanged dialog is not the result of a
    // pick that was never made. The empty file, too, is passed over without a toast.
    EXPECT_EQ(picker->asked, 2);
    EXPECT_EQ(dialog->step(), LeadImportDialog::Step::upload);
    EXPECT_EQ(dialog->mapStep()->batchName()->text(), QString());
    EXPECT_EQ(toastText(), std::nullopt);

    dialog->cancelButton()->click();
    settle();
    EXPECT_EQ(dialog->outcome(), false);
}

// "Cancel" reports false; any other way out reports nothing.
TEST_F(LeadImportDialogTest, ShowReportsHowTheDialogWasLeft) {
    // The optional keeps two ways out apart: false is an explicit Cancel, while no value means the
    // dialog was left without an answer.
    const struct {
        const char* what;
        std::function<void(LeadImportDialog*)> leave;
        std::optional<bool> outcome;
    } cases[] = {
        {"cancel", [](LeadImportDialog* d) { d->cancelButton()->click(); }, false},
        {"escape", [](LeadImportDialog* d) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(d, &escape);
         }, std::nullopt},
    };
    for (const auto& c : cases) {
        // The task is kept and awaited after the dialog has been left; awaiting it here would
        // block, as it ends when the dialog does.
        QCoro::Task<std::optional<bool>> shown = LeadImportDialog::show(window.get(), *container);
        settle();
        auto* opened = window->findChild<LeadImportDialog*>();
        ASSERT_NE(opened, nullptr) << c.what;
        c.leave(opened);
        EXPECT_EQ(zelmo::testing::await(std::move(shown)), c.outcome) << c.what;
        // The dialog may be deleted later than its result arrives. Waiting until it is gone keeps
        // the next case from finding the old one through findChild.
        ASSERT_TRUE(pumpUntil([&] { return window->findChild<LeadImportDialog*>() == nullptr; })) << c.what;
    }
}

TEST_F(LeadImportDialogTest, ASheetReadAfterTheDialogClosedIsDropped) {
    openDialog();
    picker->next = writeFile("late.csv", kCsv);
    QCoro::Task<> reading = dialog->pickFile();
    // The dialog goes while its read is still under way. The task is held to the end of the test
    // but not awaited, since it has no answer left to wait for.
    delete dialog;
    dialog = nullptr;
    // The read goes through its stages on the worker threads until none starts another; its answer then
    // reaches nobody: the call does not run on (no toast, nothing drawn).
    for (int stage = 0; stage < 20; ++stage) {
        // Waiting for the pool blocks the event loop, so settle() then delivers the finished
        // stage, which may start the next one. A pool still idle after both means the read is
        // over; the limit of 20 keeps the loop finite.
        QThreadPool::globalInstance()->waitForDone();
        settle();
        if (QThreadPool::globalInstance()->activeThreadCount() == 0) {
            break;
        }
    }
    EXPECT_EQ(toastText(), std::nullopt);
}

// While the import runs nothing closes the dialog, and the bar follows the chunks.
TEST_F(LeadImportDialogTest, ImportingHoldsTheDialogAndReportsEachChunk) {
    QByteArray csv = "Phone,Name\n";
    for (int i = 0; i < 1'500; ++i) {
        // Counting up from 2125550000 gives 1,500 different ten-digit numbers, enough for a chunk
        // of 1,000 and a second one of 500.
        csv += QStringLiteral("212%1,Lead\n").arg(5'550'000 + i).toUtf8();
    }
    openWithSheet("big.csv", csv);
    choose(kAgentA);
    // With a latency measured on the manual clock an answer arrives when the test advances the
    // time, which holds the import still for the checks between two requests.
    transport->clock = &clock;
    transport->latency = 1s;
    bool finished = false;
    // The dialog and the flag are passed as parameters because a coroutine copies those into its
    // frame. Captures would live in the lambda object, which is gone after this statement while
    // the coroutine still runs.
    auto running = [](LeadImportDialog* d, bool* done) -> QCoro::Task<> {
        co_await d->commit();
        *done = true;
    }(dialog, &finished);
    ASSERT_TRUE(pumpUntil([&] { return !transport->requests.empty(); }));
    EXPECT_TRUE(dialog->isBusy());
    EXPECT_FALSE(dialog->cancelButton()->isEnabled());
    EXPECT_FALSE(dialog->chooseAnotherButton()->isEnabled());
    EXPECT_TRUE(dialog->importButton()->isBusy());
    EXPECT_EQ(dialog->progress()->text(), QString("Importing 0 of 1,500 rows\u2026"));

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dialog, &escape);
    // A new event starts out accepted, so finding it not accepted shows that the dialog refused to
    // close. Escape and reject() are tried as well, since each can end a QDialog without a close
    // event.
    QCloseEvent close;
    QApplication::sendEvent(dialog, &close);
    EXPECT_FALSE(close.isAccepted());
    static_cast<QDialog*>(dialog)->reject();
    settle();
    EXPECT_TRUE(dialog->isVisible());

    // The batch, then the first chunk of 1,000.
    clock.advance(1s);
    // The chunk has to be on its way before the clock moves again; time advanced earlier would not
    // count towards its latency.
    ASSERT_TRUE(pumpUntil([&] { return transport->requests.size() >= 2; }));
    clock.advance(1s);
    ASSERT_TRUE(pumpUntil([&] { return dialog->progress()->text() == QString("Importing 1,000 of 1,500 rows\u2026"); }));
    // The second chunk and the closing update remain. A round that ends before the import does is
    // expected, so the result of pumpUntil is ignored and the clock moves on by another second.
    while (!finished) {
        clock.advance(1s);
        pumpUntil([&] { return finished; }, 50);
    }
    EXPECT_FALSE(dialog->isBusy());
    EXPECT_TRUE(dialog->progress()->isHidden());
    EXPECT_EQ(dialog->resultStep()->heading(), QString("1500 lead(s) imported"));
}

// A cancelled import goes no further than the step in hand: rows still being built are never imported.
TEST_F(LeadImportDialogTest, ACancelledImportStopsAfterTheStepInHand) {
    start();
    QWidget page;
    // Building the rows takes one second of the manual clock, which leaves a moment to cancel
    // before there is anything to import.
    auto building = [](ManualClock& clock) -> QCoro::Task<std::vector<LeadImportRow>> {
        co_await clock.sleep(1s);
        LeadImportRow row;
        row.phone = QStringLiteral("+12125550101");
        co_return std::vector<LeadImportRow>{row};
    };
    // Starting up may already have sent requests, so the count is taken here and compared, not
    // expected to be zero.
    const std::size_t sentBefore = transport->requests.size();
    const auto job = startSessionJob<LeadSheetImport>(
        *container, ActionReporter(&page), building(clock),
        LeadSheetImport::Batch{.agentIds = {kAgentA}, .name = QStringLiteral("july"), .fileName = QStringLiteral("july.csv")});
    // Cancelled before the clock moves. The advance then lets the rows finish, which is the point
    // where an import that ignored the cancel would send its batch.
    job->cancel();
    clock.advance(1s);
    settle();

    EXPECT_EQ(job->state(), SessionJob::State::Cancelled);
    EXPECT_EQ(transport->requests.size(), sentBefore) << "the import went on after the cancel";
    // Whoever waits for a cancelled job gets an exception instead of a result, so the code after
    // the wait does not run on as if leads had been imported.
    EXPECT_THROW(zelmo::testing::await(job->result()), OwnerGone);
}

TEST_F(LeadImportDialogTest, AFailedImportKeepsTheMappingForAnotherTry) {
    openWithSheet();
    choose(kAgentA);
    // Kept so that the second try meets a backend that answers normally again.
    const auto handler = transport->handler;
    transport->handler = [](const supabase::HttpRequest&) {
        return supabase::test::jsonReply(403, {{"code", "42501"}, {"message", "Only admins can import leads."}, {"hint", "forbidden"}});
    };
    commit();
    EXPECT_TRUE(toastText().has_value());
    EXPECT_EQ(dialog->step(), LeadImportDialog::Step::mapping);
    EXPECT_FALSE(dialog->isBusy());
    EXPECT_TRUE(dialog->cancelButton()->isEnabled());
    EXPECT_TRUE(dialog->importButton()->isEnabled());

    transport->handler = handler;
    // The second try chooses neither agent nor column again, so it can succeed only if the refused
    // import left both in place.
    commit();
    EXPECT_EQ(dialog->step(), LeadImportDialog::Step::result);
}

// The leads exist even when the batch keeps failing to take its counts: the result shows, with the
// failure beside it, so nobody imports the sheet again.
TEST_F(LeadImportDialogTest, AResultWhoseBatchUpdateFailedStillShows) {
    openWithSheet();
    choose(kAgentA);
    const auto handler = transport->handler;
    // Only the PATCH that updates the batch fails; the insert and the rows still reach the earlier
    // handler. That one is captured as a copy, because transport->handler now holds this lambda
    // and would call itself.
    transport->handler = [handler](const supabase::HttpRequest& request) {
        if (request.method == "PATCH") {
            return supabase::test::jsonReply(503, {{"message", "unavailable"}});
        }
        return handler(request);
    };
    bool finished = false;
    auto running = [](LeadImportDialog* d, bool* done) -> QCoro::Task<> {
        co_await d->commit();
        *done = true;
    }(dialog, &finished);
    // The clock is pushed on until commit() ends, so that waits timed by it between the tries can
    // pass.
    while (!finished) {
        clock.advance(1s);
        pumpUntil([&] { return finished; }, 50);
    }
    EXPECT_EQ(bodiesTo("/lead_batches").size(), 4u) << "the insert and three tries of the update";
    EXPECT_EQ(dialog->step(), LeadImportDialog::Step::result);
    EXPECT_TRUE(toastText().has_value());
}

TEST_F(LeadImportDialogTest, TheErrorReportIsSavedUnderTheBatchName) {
    // The quoted field decodes to a text that itself holds quotes, which tests the escaping in the
    // report; the second row is good, so there is something to import.
    openWithSheet("quote.csv", "Phone,Name\n\"say \"\"hi\"\"\",Quoted\n2125550100,Ada\n");
    choose(kAgentA);
    commit();
    ASSERT_EQ(dialog->step(), LeadImportDialog::Step::result);
    zelmo::testing::await(dialog->downloadErrorReport());
    const QString saved = QDir(downloads.path()).filePath("lead_import_errors_3f2a9c1d.csv");
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << saved.toStdString();
    // Row 2 is the first data row, as the heading counts as row 1. The reason puts the value in
    // quotes of its own, and the CSV doubles each quote inside the field, so the two that meet
    // after hi become four.
    EXPECT_EQ(file.readAll(), QByteArray("Spreadsheet row,Reason\r\n2,\"Phone \"\"say \"\"hi\"\"\"\" is not dialable\""));
    // The toast names just the last folder of the path, while the note in the dialog gives the
    // full path in the form the platform uses.
    const QString told = QStringLiteral("Error report saved to lead_import_errors_3f2a9c1d.csv in %1.").arg(QDir(downloads.path()).dirName());
    EXPECT_EQ(toastText(), told) << "the toast says where the report went";
    EXPECT_TRUE(dialog->resultStep()->notes().contains(QStringLiteral("Error report saved to ") + QDir::toNativeSeparators(saved) + u'.'))
        << "and so does the dialog, for as long as it is open";

    saverPlugin.reset();  // nobody answers the channel now
    zelmo::testing::await(dialog->downloadErrorReport());
    EXPECT_TRUE(toastText().has_value());
    // The earlier success message must not appear again: a failed save has to show a message of
    // its own.
    EXPECT_NE(toastText(), told);
}

TEST_F(LeadImportDialogTest, CategoriesOfferNoCategoryFirst) {
    start({{"cat-1", "Solar"}, {"cat-2", "Roofing"}});
    openWithSheet();
    QComboBox* combo = dialog->mapStep()->category()->combo();
    // Two categories and the entry for none make three, so Roofing, the second category, stands at
    // index 2.
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), QString("No category"));
    EXPECT_EQ(combo->itemText(2), QString("Roofing"));
    combo->setCurrentIndex(2);
    // Sent by hand for the same reason as in mapField: setting the index does not emit it.
    emit combo->activated(2);
    choose(kAgentA);
    commit();
    const std::vector<Json> batches = bodiesTo("/lead_batches");
    ASSERT_FALSE(batches.empty());
    // The first body is the insert. Getting cat-2 shows that the leading entry does not shift the
    // choice to a neighbouring category.
    EXPECT_EQ(batches[0]["category_id"], "cat-2");
}

}  // namespace
}  // namespace zelmo::test
