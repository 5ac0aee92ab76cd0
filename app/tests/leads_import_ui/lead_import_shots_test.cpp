/*
 * Takes pictures of the import dialog as one run passes through upload, mapping, importing and
 * result. The stages depend on each other: the picked file leads to the mapping step, and the
 * agents chosen there go into the import. A latency on the manual clock holds the import in
 * progress until its picture is taken.
 */
#include "lead_import_fixture.h"

#include "../widgets/ui_shot.h"

#include "features/leads/presentation/lead_import_agent_picker.h"
#include "features/leads/presentation/lead_import_dialog.h"
#include "features/leads/presentation/lead_import_map_step.h"
#include "features/leads/presentation/lead_import_progress.h"
#include "shared/widgets/filter_chip.h"

#include "testing/event_loop.h"

#include <QFontInfo>

namespace zelmo::test {
namespace {

using namespace std::chrono_literals;

const QString kFolder = QStringLiteral(ZELMO_UI_SHOTS_DIR "/leads");

// Mixes the cases a result can report: two plain imports, a duplicate, a do-not-call answer, a
// phone too short to parse and a row without one. Two columns share the header "Notes".
const QByteArray kCsv =
    "Mobile,Customer,E-Mail,Company,Notes,Source,Notes\n"
    "(212) 555-0100,Ada Lovelace,ada@example.test,Analytical Engines,call after 5,web,warm\n"
    "212-555-0101,dup,grace@example.test,Navy,,referral,\n"
    "12,Bad Phone,,,typo in the sheet,web,\n"
    ",No Phone,alan@example.test,,,fair,\n"
    "+44 20 7946 0958,dnc,,,,fair,\n"
    "(415) 555-2671,Linus Torvalds,linus@example.test,Kernel,,web,cold\n";

class LeadImportShotsTest : public LeadImportFixture {};

// The import's four moments, at the dialog's own size.
TEST_F(LeadImportShotsTest, UploadMappingImportingAndResult) {
    // Without a usable font the pictures would lack readable text, so the test stops here.
    ASSERT_FALSE(QFontInfo(window->font()).family().isEmpty());
    start();
    openDialog();
    saveUiShot(dialog, kFolder, QStringLiteral("import_upload"));

    pick(writeFile(QStringLiteral("tam july.csv"), kCsv));
    dialog->mapStep()->agents()->chip(kAgentA)->click();
    dialog->mapStep()->agents()->chip(kAgentB)->click();
    settle();
    saveUiShot(dialog, kFolder, QStringLiteral("import_mapping"));

    // Replies now wait for a clock that moves only when the loop below advances it.
    transport->clock = &clock;
    transport->latency = 1s;
    bool finished = false;
    // The lambda is a temporary that is gone before the coroutine ends, so the dialog and the flag
    // are passed as parameters, which the coroutine keeps, and not as captures, which would
    // dangle.
    auto running = [](LeadImportDialog* d, bool* done) -> QCoro::Task<> {
        co_await d->commit();
        *done = true;
    }(dialog, &finished);
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return !transport->requests.empty(); }));
    settle();
    saveUiShot(dialog, kFolder, QStringLiteral("import_importing"));

    while (!finished) {
        // An import makes several requests in a row, each delayed by the latency, so the clock is
        // advanced until the whole run has ended.
        clock.advance(1s);
        zelmo::testing::pumpUntil([&] { return finished; }, 50);
    }
    settle();
    saveUiShot(dialog, kFolder, QStringLiteral("import_result_errors"));
}

}  // namespace
}  // namespace zelmo::test
