/*
 * Tests what callers of `SpreadsheetReader` rely on whatever the file format: which reader a file
 * name selects, how a column is guessed from its header, how many rows a preview holds, and which
 * message a failure carries. Files are built in memory, as plain CSV bytes or through
 * `WorkbookFixture`. Successful reads and failures are both reduced to a string where possible, so
 * one table can list them side by side.
 */
#include "core/errors/app_failure.h"
#include "core/utils/spreadsheet/spreadsheet_reader.h"
#include "qt_printers.h"
#include "workbook_fixture.h"

#include <gtest/gtest.h>

using zelmo::AppFailure;
using zelmo::SheetData;
using zelmo::SpreadsheetReader;
using zelmo::xlsx::testing::WorkbookFixture;

namespace {

const QString kUnsupported = "Unsupported file type. Upload a .xlsx or .csv export.";
const QString kGeneric = "Something went wrong. Please try again.";

// Turns the outcome into text. A successful read gives "(read)", which matches none of the
// expected messages, so a file that is wrongly accepted shows up as a plain mismatch.
QString failureOf(const QByteArray& bytes, const QString& fileName) {
    try {
        SpreadsheetReader::read(bytes, fileName);
    } catch (const AppFailure& failure) {
        return failure.message();
    }
    return "(read)";
}

}  // namespace

TEST(SpreadsheetReader, PicksTheReaderByTheFileNameEnding) {
    const QByteArray csv = "Name,Phone\nAda,555\n";
    const QByteArray workbook =
        WorkbookFixture().sheet("S", "<row><c t=\"inlineStr\"><is><t>Sheet</t></is></c></row>").build();
    // Only the last ending counts, in either case: `leads.xlsx.txt` is read as CSV and
    // `leads.csv.bak` is refused. A bare `csv` has no ending at all. An unsupported ending is
    // reported as such, while a supported one with the wrong content gives the generic message.
    const struct {
        QString fileName;
        QByteArray bytes;
        QString firstHeaderOrFailure;
    } cases[] = {
        {"leads.csv", csv, "Name"},
        {"LEADS.CSV", csv, "Name"},
        {"leads.xlsx.txt", csv, "Name"},
        {"leads.xlsx", workbook, "Sheet"},
        {"Leads.XLSX", workbook, "Sheet"},
        {"leads.xls", workbook, "Sheet"},  // a workbook package, whatever its ending says
        {"leads.xls", csv, kGeneric},      // not a workbook package
        {"leads.ods", csv, kUnsupported},
        {"csv", csv, kUnsupported},
        {"", csv, kUnsupported},
        {"leads.csv.bak", csv, kUnsupported},
    };
    for (const auto& c : cases) {
        QString outcome;
        try {
            // `value(0)` gives an empty string if there are no headers, where indexing would go
            // out of range.
            outcome = SpreadsheetReader::read(c.bytes, c.fileName).headers.value(0);
        } catch (const AppFailure& failure) {
            outcome = failure.message();
        }
        EXPECT_EQ(outcome, c.firstHeaderOrFailure) << c.fileName.toStdString();
    }
}

TEST(SpreadsheetReader, GuessesTheColumnExactMatchesFirst) {
    // Names are compared without case, spaces or punctuation, so "Phone Number" equals
    // "phonenumber". An exact match wins over a partial one, and a partial match may hold in
    // either direction: "cellphone" contains "Cell". Names such as "#" are reduced to nothing and
    // must be skipped, because an empty string is contained in every other. The result is -1 when
    // nothing matches.
    const struct {
        QStringList headers;
        QStringList candidates;
        int expected;
    } cases[] = {
        {{"Full Name", "Phone Number"}, {"phone", "mobile"}, 1},        // partial
        {{"Full Name", "Phone Number"}, {"phonenumber"}, 1},            // exact
        {{"Phone Type", "Phone"}, {"phone"}, 1},                        // exact beats an earlier partial
        {{"E-mail Address", "Email"}, {"E-Mail Address"}, 0},           // punctuation and case ignored
        {{"Name", "Cell"}, {"cellphone", "mobile"}, 1},                 // candidate contains the header
        {{"#", "Phone"}, {"phone"}, 1},                                 // a header with nothing left is skipped
        {{"#", "Phone"}, {"", "-"}, -1},                                // as is a candidate with nothing left
        {{"Name", "City"}, {"phone"}, -1},
        {{}, {"phone"}, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SpreadsheetReader::guessColumn(c.headers, c.candidates), c.expected)
            << c.headers.join('|').toStdString() << " / " << c.candidates.join('|').toStdString();
    }
}

TEST(SpreadsheetReader, PreviewShowsAtMostTenRows) {
    // Covers more than the limit, exactly the limit, fewer, and none.
    for (const int rows : {25, 10, 3, 0}) {
        SheetData sheet;
        sheet.headers = {"N"};
        for (int i = 0; i < rows; ++i) {
            sheet.rows.append({QString::number(i)});
        }
        const auto preview = sheet.preview();
        // Fatal on purpose: the loop below indexes `sheet.rows` by the preview's size and would
        // run past its end if the preview were too long.
        ASSERT_EQ(preview.size(), size_t(std::min(rows, 10))) << rows;
        for (size_t i = 0; i < preview.size(); ++i) {
            // Each row holds its own number, so this also proves that the preview takes the first
            // rows and keeps their order.
            EXPECT_EQ(preview[i], sheet.rows[qsizetype(i)]);
        }
    }
}

TEST(SpreadsheetReader, FailsWithTheTextOfEachSituation) {
    QByteArray binaryXls = QByteArray::fromHex("d0cf11e0a1b11ae1");
    binaryXls.append(1024, '\0');
    // "No data rows" means that no row has any text, and quoted empty cells count as blank too; a
    // file with just a header row still reads. A sheet with no rows at all has its own message,
    // separate from one whose rows are all blank.
    const struct {
        const char* what;
        QByteArray bytes;
        QString fileName;
        QString message;
    } cases[] = {
        {"empty text", "", "a.csv", "That file has no data rows."},
        {"only blank rows", ",,\n  \t \n\"\",\r\n", "a.csv", "That file has no data rows."},
        {"workbook without sheets", WorkbookFixture().build(), "a.xlsx", "That workbook has no sheets."},
        {"sheet without rows", WorkbookFixture().sheet("S", {}).build(), "a.xlsx", "That sheet is empty."},
        {"sheet of blank rows", WorkbookFixture().sheet("S", "<row><c t=\"inlineStr\"><is><t> </t></is></c></row>").build(),
         "a.xlsx", "That file has no data rows."},
        {"old binary workbook", binaryXls, "old.xls", kGeneric},
        {"random bytes", QByteArray(300, '\x7f'), "a.xlsx", kGeneric},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failureOf(c.bytes, c.fileName), c.message) << c.what;
    }
}
