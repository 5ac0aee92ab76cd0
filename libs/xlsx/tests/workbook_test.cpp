/*
 * Checks what the reader returns for whole workbooks: typed cells, sheet names, the default sheet,
 * and refusal of input that is no workbook. One test reads a file made by libxlsxwriter, the
 * others use WorkbookFixture where the exact XML matters. Results are compared as lists of
 * SheetRow, whose row index counts from 0 and whose cells are placed by column.
 */
#include "sheet_rows.h"
#include "workbook_fixture.h"
#include "xlsx/errors.h"
#include "xlsx/workbook.h"
#include "xlsxwriter_workbook.h"

#include <gtest/gtest.h>

#include <xlsxwriter.h>

using namespace std::chrono_literals;
using namespace zelmo::xlsx;
using namespace zelmo::xlsx::testing;

namespace {

// Gives the expected cells a QString, the type text cells are read as, in place of a character
// pointer.
QString text(const char* value) {
    return QString::fromUtf8(value);
}

}  // namespace

TEST(Workbook, ReadsTypedCellsFromAWorkbookWrittenByXlsxWriter) {
    const QByteArray bytes = XlsxWriterWorkbook::build([](lxw_workbook* book) {
        lxw_worksheet* leads = workbook_add_worksheet(book, "Leads");
        lxw_worksheet* notes = workbook_add_worksheet(book, "Notes");
        workbook_add_worksheet(book, "Blank");
        // Makes a new format on each call; the workbook owns it and frees it on closing.
        const auto format = [book](const char* code) {
            lxw_format* f = workbook_add_format(book);
            format_set_num_format(f, code);
            return f;
        };
        const char* headers[] = {"Name", "Count", "Score", "Joined", "Seen", "Call at", "Talked", "Active", "Twice"};
        for (lxw_col_t column = 0; column < 9; ++column) {
            worksheet_write_string(leads, 0, column, headers[column], nullptr);
        }
        // Rows and columns count from 0 here, so this is row 3 of the sheet. Row 2 is left
        // unwritten on purpose of the comparison below, which expects indexes 0 and 2 with nothing
        // between.
        worksheet_write_string(leads, 2, 0, "Ada", nullptr);
        worksheet_write_number(leads, 2, 1, 5, nullptr);
        worksheet_write_number(leads, 2, 2, 2.5, nullptr);
        lxw_datetime joined = {2024, 1, 5, 0, 0, 0};
        worksheet_write_datetime(leads, 2, 3, &joined, format("yyyy-mm-dd"));
        // Seconds are fractional: 30.25 must come back as 30 seconds and 250 milliseconds.
        lxw_datetime seen = {2024, 1, 5, 13, 45, 30.25};
        worksheet_write_datetime(leads, 2, 4, &seen, format("yyyy-mm-dd hh:mm:ss"));
        // Times are stored as fractions of a day, and the number format alone marks them as such:
        // 9.5 / 24 reads back as 9 h 30 min.
        worksheet_write_number(leads, 2, 5, 9.5 / 24, format("hh:mm:ss"));
        // A value above 1 is longer than a day; with the "[h]" format 27.25 / 24 must stay 27 h 15
        // min and not wrap to 3 h 15 min.
        worksheet_write_number(leads, 2, 6, 27.25 / 24, format("[h]:mm"));
        worksheet_write_boolean(leads, 2, 7, 1, nullptr);
        // B3 holds 5, yet the expected value is 0 and not 10, since the reader returns the stored
        // result and does not calculate.
        worksheet_write_formula(leads, 2, 8, "=B3*2", nullptr);
        worksheet_write_string(notes, 0, 0, "Ada", nullptr);
        // Activating the second sheet shows that the default sheet follows the active tab and is
        // not simply the first one.
        worksheet_activate(notes);
    });

    Workbook workbook(bytes);
    EXPECT_EQ(workbook.sheetNames(), QStringList({"Leads", "Notes", "Blank"}));
    EXPECT_EQ(workbook.defaultSheetName(), QString("Notes"));

    std::vector<SheetRow> expected = {{0, {}}, {2, {}}};
    for (const char* header : {"Name", "Count", "Score", "Joined", "Seen", "Call at", "Talked", "Active", "Twice"}) {
        expected[0].cells.emplace_back(text(header));
    }
    // The types matter as much as the values: 5 is expected as an integer and 2.5 as a double, and
    // a date without a time as a QDate and not a QDateTime.
    expected[1].cells = {text("Ada"),
                         std::int64_t(5),
                         2.5,
                         QDate(2024, 1, 5),
                         QDateTime(QDate(2024, 1, 5), QTime(13, 45, 30, 250), Qt::UTC),
                         std::chrono::milliseconds(9h + 30min),
                         std::chrono::milliseconds(27h + 15min),
                         true,
                         std::int64_t(0)};  // the writer stores formulas with a cached 0
    EXPECT_EQ(readSheet(workbook, "Leads"), expected);
    EXPECT_EQ(readSheet(workbook, "Notes"), std::vector<SheetRow>({{0, {text("Ada")}}}));
    // A sheet without rows exists and reads as empty, whereas an unknown name gives no reader at
    // all.
    EXPECT_TRUE(readSheet(workbook, "Blank").empty());
    EXPECT_FALSE(workbook.sheet("Missing").has_value());
}

TEST(Workbook, DefaultSheetIsTheActiveTabWhenTheWorkbookNamesOne) {
    const struct {
        std::optional<int> activeTab;
        std::optional<QString> expected;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {0, "First"},
        {1, "Second"},
        {2, std::nullopt},  // points past the last sheet
    };
    for (const auto& c : cases) {
        WorkbookFixture fixture;
        fixture.sheet("First", {}).sheet("Second", {});
        // Leaving the setter out writes no bookViews element, which is a different case from tab 0
        // and expects no default sheet.
        if (c.activeTab) {
            fixture.activeTab(*c.activeTab);
        }
        Workbook workbook(fixture.build());
        // The -1 only labels the case with no active tab in a failure message.
        EXPECT_EQ(workbook.defaultSheetName(), c.expected) << "active tab " << c.activeTab.value_or(-1);
        EXPECT_EQ(workbook.sheetNames(), QStringList({"First", "Second"}));
    }
}

TEST(Workbook, ReadsEveryFormOfTextAndPlacesCellsByReference) {
    WorkbookFixture fixture;
    // The second string joins its rich text runs and drops the phonetic "guide". In the third,
    // _x000D_ stands for a carriage return, while _x005F_ is an escaped underscore, so
    // "_x005F_x0041_" yields the literal "_x0041_" and not "A". In the rows, a cell without a
    // reference takes the column after the previous cell, and a row without a number follows the
    // previous row.
    fixture
        .sharedStrings("<si><t>Plain</t></si>"
                       "<si><r><rPr><b/></rPr><t>Rich </t></r><r><t>text</t></r><rPh sb=\"0\" eb=\"1\"><t>guide</t></rPh></si>"
                       "<si><t xml:space=\"preserve\"> line_x000D_\nbreak _x005F_x0041_</t></si>")
        .sheet("S",
               "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"s\"><v>1</v></c><c t=\"s\"><v>2</v></c></row>"
               "<row><c t=\"inlineStr\"><is><t>inline</t></is></c>"
               "<c t=\"str\"><f>A1&amp;\"!\"</f><v>Plain!</v></c>"
               "<c t=\"e\"><v>#DIV/0!</v></c><c s=\"0\"/><c t=\"b\"><v>0</v></c><c><f>NOW()</f></c></row>"
               "<row r=\"5\"><c r=\"B5\" t=\"d\"><v>2024-01-05T10:30:00Z</v></c><c r=\"C5\" t=\"d\"><v>2024-01-05</v></c>"
               "<c r=\"D5\" t=\"d\"><v>10:30:00</v></c></row>");
    Workbook workbook(fixture.build());
    // std::nullopt marks a column no cell was written for, such as B1 between A1 and C1;
    // std::monostate marks a cell that is there but holds no value, such as a formula with no
    // stored result. The row with r="5" has index 4.
    const std::vector<SheetRow> expected = {
        {0, {text("Plain"), std::nullopt, text("Rich text"), text(" line\r\nbreak _x0041_")}},
        {1, {text("inline"), text("Plain!"), ErrorValue{"#DIV/0!"}, std::monostate(), false, std::monostate()}},
        {4,
         {std::nullopt, QDateTime(QDate(2024, 1, 5), QTime(10, 30), Qt::UTC), QDate(2024, 1, 5),
          std::chrono::milliseconds(10h + 30min)}},
    };
    EXPECT_EQ(readSheet(workbook, "S"), expected);
}

TEST(Workbook, RefusesWhatIsNotAWorkbook) {
    // The first sector of an old binary (compound file) workbook.
    QByteArray binaryXls = QByteArray::fromHex("d0cf11e0a1b11ae1");
    // Eight signature bytes and 504 zeros make up one 512-byte sector.
    binaryXls.append(504, '\0');
    const QByteArray valid = WorkbookFixture().sheet("S", "<row><c><v>1</v></c></row>").build();
    // Each package differs from a readable one in a single respect. Half a package has lost the
    // directory at its end; the one without a workbook still contains xl/workbook.xml, but no
    // relationship leads to it; the shared string case asks for index 1 of a table whose only
    // index is 0.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"old binary workbook", binaryXls},
        {"text", QByteArray("Name,Phone\nAda,1\n")},
        {"truncated package", valid.left(valid.size() / 2)},
        {"package without a workbook", WorkbookFixture().part("_rels/.rels", "<Relationships/>").build()},
        {"empty sheet part", WorkbookFixture().sheet("S", {}).part("xl/worksheets/sheet1.xml", {}).build()},
        {"unknown cell type", WorkbookFixture().sheet("S", "<row><c t=\"x\"><v>1</v></c></row>").build()},
        {"number that is not one", WorkbookFixture().sheet("S", "<row><c><v>12abc</v></c></row>").build()},
        {"shared string out of range", WorkbookFixture().sharedStrings("<si><t>a</t></si>").sheet("S", "<row><c t=\"s\"><v>1</v></c></row>").build()},
        {"bad cell reference", WorkbookFixture().sheet("S", "<row><c r=\"1A\"><v>1</v></c></row>").build()},
        {"unclosed element", WorkbookFixture().sheet("S", "<row><c><v>1</v></row>").build()},
    };
    for (const auto& c : cases) {
        // Opening and reading both sit inside the assertion, so a case passes whichever of the two
        // throws. An error of another type fails it.
        EXPECT_THROW(
            {
                Workbook workbook(c.bytes);
                for (const QString& name : workbook.sheetNames()) {
                    readSheet(workbook, name);
                }
            },
            FormatError)
            << c.what;
    }
}
