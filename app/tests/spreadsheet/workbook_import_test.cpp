/*
 * Checks what the reader makes of valid workbooks: the text of each kind of cell, the row numbers,
 * the choice of sheet and the final table. Most tests write the sheet XML by hand through
 * `WorkbookFixture`, which gives exact control over types, styles and references. The last one
 * reads a file produced by libxlsxwriter, so the reader is also tried on output that doesn't come
 * from the project's own fixture.
 */
#include "core/errors/app_failure.h"
#include "core/utils/spreadsheet/spreadsheet_reader.h"
#include "qt_printers.h"
#include "workbook_fixture.h"
#include "xlsxwriter_workbook.h"

#include <gtest/gtest.h>

#include <xlsxwriter.h>

using zelmo::AppFailure;
using zelmo::SheetData;
using zelmo::SpreadsheetReader;
using zelmo::xlsx::testing::WorkbookFixture;
using zelmo::xlsx::testing::XlsxWriterWorkbook;

namespace {

SheetData readWorkbook(const QByteArray& bytes) {
    return SpreadsheetReader::read(bytes, "leads.xlsx");
}

}  // namespace

TEST(WorkbookImport, TurnsEveryKindOfCellIntoText) {
    // Numbers keep their stored digits, but exponents are written out below 1e21. A date is a
    // count of days, so 45296 is 2024-01-05; a date-only format drops the .75, while a date and
    // time format turns .5729166667 of a day into 13:45. A time of 0.3959490740740741 is 34,210
    // seconds, or 09:30:10. Elapsed hours may pass 24: 4.5 days are 108:00:00. A formula without a
    // stored result gives empty text.
    const struct {
        const char* cell;  // a <c> element
        const char* text;
    } cases[] = {
        {"<c t=\"s\"><v>0</v></c>", "Ada"},  // shared, and trimmed
        {"<c t=\"inlineStr\"><is><t>inline</t></is></c>", "inline"},
        {"<c><v>5</v></c>", "5"},
        {"<c><v>-42</v></c>", "-42"},
        {"<c><v>5.0</v></c>", "5.0"},
        {"<c><v>2.5</v></c>", "2.5"},
        {"<c><v>0.30000000000000004</v></c>", "0.30000000000000004"},
        {"<c><v>-0.000001</v></c>", "-0.000001"},
        {"<c><v>1.2345678901234568E+20</v></c>", "123456789012345680000.0"},
        {"<c><v>1E+21</v></c>", "1e+21"},
        {"<c><v>1.5E+300</v></c>", "1.5e+300"},
        {"<c s=\"1\"><v>45296</v></c>", "2024-01-05T00:00:00.000Z"},
        {"<c s=\"1\"><v>45296.75</v></c>", "2024-01-05T00:00:00.000Z"},
        {"<c s=\"2\"><v>45296.5729166667</v></c>", "2024-01-05T13:45:00.000Z"},
        {"<c s=\"3\"><v>0.3959490740740741</v></c>", "09:30:10"},
        {"<c s=\"3\"><v>0</v></c>", "00:00:00"},
        {"<c s=\"4\"><v>4.5</v></c>", "108:00:00"},
        {"<c t=\"b\"><v>1</v></c>", "true"},
        {"<c t=\"b\"><v>0</v></c>", "false"},
        {"<c t=\"e\"><v>#N/A</v></c>", "#N/A"},
        {"<c t=\"str\"><f>A1</f><v>  formula  </v></c>", "formula"},
        {"<c s=\"1\"/>", ""},
        {"<c><f>NOW()</f></c>", ""},
    };
    QString row;
    for (const auto& c : cases) {
        row += QString::fromUtf8(c.cell);
    }
    // A cell's `s` is the zero-based position of an `xf` entry here, so `s="1"` means format 14
    // and `s="4"` means 46. The row is written twice because the first copy is used up as the
    // header; the second is the one compared.
    const QByteArray bytes = WorkbookFixture()
                                 .sharedStrings("<si><t xml:space=\"preserve\">  Ada  </t></si>")
                                 .styles("<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"22\"/>"
                                         "<xf numFmtId=\"21\"/><xf numFmtId=\"46\"/></cellXfs>")
                                 .sheet("S", "<row>" + row + "</row><row>" + row + "</row>")
                                 .build();
    const SheetData sheet = readWorkbook(bytes);
    // Both sizes are checked with fatal assertions, since the loop below indexes the row by case
    // number. They also show that the empty cells at the end keep their columns.
    ASSERT_EQ(sheet.rows.size(), 1);
    ASSERT_EQ(sheet.rows[0].size(), qsizetype(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(sheet.rows[0][qsizetype(i)], QString::fromUtf8(cases[i].text)) << cases[i].cell;
    }
}

// Rows the sheet leaves out (blank ones) still count: a row keeps the number the sheet shows.
TEST(WorkbookImport, NumbersRowsAsTheSheetShowsThem) {
    // The header sits in row 2, so the data starts at 3. Row 4 holds only a space and is dropped,
    // and the jump to 801 must come from the row's own `r` attribute, not from counting rows.
    const QByteArray bytes = WorkbookFixture()
                                 .sheet("S", "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Phone</t></is></c></row>"
                                             "<row r=\"3\"><c r=\"A3\"><v>1</v></c></row>"
                                             "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t> </t></is></c></row>"
                                             "<row r=\"801\"><c r=\"A801\"><v>2</v></c></row>")
                                 .build();
    const SheetData sheet = readWorkbook(bytes);
    EXPECT_EQ(sheet.rows, QList<QStringList>({{"1"}, {"2"}}));
    EXPECT_EQ(sheet.rowNumbers, QList<qint64>({3, 801}));
}

TEST(WorkbookImport, ReadsTheActiveSheetElseTheFirst) {
    // Builds the same two sheets each time and changes only the active tab, a zero-based index.
    // With `nullopt` the setting is left out, which must lead to the first sheet.
    const auto book = [](std::optional<int> activeTab) {
        WorkbookFixture fixture;
        fixture.sheet("First", "<row><c t=\"inlineStr\"><is><t>first</t></is></c></row>")
            .sheet("Second", "<row><c t=\"inlineStr\"><is><t>second</t></is></c></row>");
        if (activeTab) {
            fixture.activeTab(*activeTab);
        }
        return fixture.build();
    };
    EXPECT_EQ(readWorkbook(book(1)).headers, QStringList({"second"}));
    EXPECT_EQ(readWorkbook(book(0)).headers, QStringList({"first"}));
    EXPECT_EQ(readWorkbook(book(std::nullopt)).headers, QStringList({"first"}));
}

TEST(WorkbookImport, ReadsAnExportWrittenByXlsxWriter) {
    const QByteArray bytes = XlsxWriterWorkbook::build([](lxw_workbook* book) {
        // Stays empty and comes first, so the test passes only if the reader follows the active
        // sheet to "Leads".
        workbook_add_worksheet(book, "Notes");
        lxw_worksheet* leads = workbook_add_worksheet(book, "Leads");
        lxw_format* date = workbook_add_format(book);
        // A custom format rather than a built-in one, so the reader has to recognise the date from
        // the format code.
        format_set_num_format(date, "dd/mm/yyyy");
        // The library counts rows and columns from 0. Column 1 gets no header and is therefore
        // named "Column 2", and the empty rows 0 and 2 are skipped.
        worksheet_write_string(leads, 1, 0, "Name", nullptr);
        worksheet_write_string(leads, 1, 2, "Joined", nullptr);
        worksheet_write_string(leads, 1, 3, "Calls", nullptr);
        worksheet_write_string(leads, 3, 0, "Ada", nullptr);
        lxw_datetime joined = {2024, 1, 5, 0, 0, 0};
        worksheet_write_datetime(leads, 3, 2, &joined, date);
        worksheet_write_number(leads, 3, 3, 3, nullptr);
        worksheet_write_number(leads, 3, 5, 9, nullptr);  // past the headers: cut
        // Has a name only, so the other three columns must be padded with empty text.
        worksheet_write_string(leads, 4, 0, "Grace", nullptr);
        worksheet_activate(leads);
    });
    const SheetData sheet = readWorkbook(bytes);
    EXPECT_EQ(sheet.headers, QStringList({"Name", "Column 2", "Joined", "Calls"}));
    EXPECT_EQ(sheet.rows, QList<QStringList>({{"Ada", "", "2024-01-05T00:00:00.000Z", "3"}, {"Grace", "", "", ""}}));
}
