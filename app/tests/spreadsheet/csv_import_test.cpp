/*
 * Feeds small CSV texts to the CSV reader and compares the resulting table with what a user would
 * expect to import. Delimiter detection is tested directly on decoded text; the other tests go
 * through `SpreadsheetReader::read` with raw bytes, so decoding, splitting, trimming, padding and
 * row numbering are checked together. Most tests are tables of named cases run by one loop, and
 * the name is printed when a case fails.
 */
#include "core/utils/spreadsheet/csv_reader.h"
#include "core/utils/spreadsheet/spreadsheet_reader.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

using zelmo::CsvReader;
using zelmo::SheetData;
using zelmo::SpreadsheetReader;

namespace {

SheetData readCsv(const QByteArray& bytes) {
    return SpreadsheetReader::read(bytes, "leads.csv");
}

}  // namespace

TEST(CsvImport, DetectsTheDelimiterByScoringTheFirstLines) {
    // A candidate earns its count on each line, plus 2 when that count repeats the one before. In
    // the ten-line case the semicolon gets 1 + 9 × 3 = 28, so the 40 commas on line eleven would
    // win if they were counted. In the last case the bar scores nothing within ten lines, yet it
    // beats a comma that the text doesn't contain.
    const struct {
        const char* what;
        QString text;
        QChar expected;
    } cases[] = {
        // Semicolon 6 + 2 + 2 = 10 against comma 3 + 2 + 2 = 7.
        {"semicolons beat commas", "a;b;c,d\ne;f;g,h\ni;j;k,l\n", u';'},
        {"none of the candidates", "name\nphone\n", u','},
        {"tabs", "a\tb\tc\nd\te\tf\n", u'\t'},
        {"vertical bars", "a|b\nc|d\n", u'|'},
        {"a tie goes to the earlier candidate", "a,b;c\n", u','},
        {"steady counts beat a burst", "a,b,c,d,e,f\ng;h\ni;j\nk;l\n", u';'},  // comma 5, semicolon 1+3+3
        {"empty lines keep a streak", "a;b\n\n\nc;d\ne,f,g\n", u';'},  // semicolon 1+3, comma 2
        {"CR breaks lines", "a;b\rc;d\re,f,g", u';'},                  // one line would tie 2 to 2
        {"only the first ten lines count", QString("a;b\n").repeated(10) + "x" + QString(",x").repeated(40), u';'},
        {"a candidate only past line ten still competes", "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk|l\n", u'|'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CsvReader::detectDelimiter(c.text), c.expected) << c.what;
    }
}

TEST(CsvImport, SepLineNamesTheDelimiterAndIsNotData) {
    const SheetData sheet = readCsv("sep=|\r\nName|Note\r\nAda|a, b, c\r\n");
    EXPECT_EQ(sheet.headers, QStringList({"Name", "Note"}));
    EXPECT_EQ(sheet.rows, QList<QStringList>({{"Ada", "a, b, c"}}));
    // Not a sep line: it names no single character.
    EXPECT_EQ(readCsv("sep=\nName,Note\n").headers, QStringList({"sep="}));
}

TEST(CsvImport, QuotedFieldsHoldDelimitersLineBreaksAndQuotes) {
    const SheetData sheet = readCsv("Name,Note,Phone\r\n"
                                    "\"Doe, Jane\",\"line one\r\nline two\nline three\",555\r\n"
                                    "\"He said \"\"hi\"\"\",\"\"\"\",\"12\"3\n"
                                    "plain\"quote,\"\",\"unclosed, to the end\n");
    EXPECT_EQ(sheet.headers, QStringList({"Name", "Note", "Phone"}));
    // A doubled quote inside a quoted field gives one quote, so four in a row are a field holding
    // just `"`. Text after the closing quote is joined on (`"12"3` gives 123), and a quote that
    // doesn't open the field is ordinary text. An unclosed field runs to the end of the input,
    // where trimming takes off the last line break.
    EXPECT_EQ(sheet.rows, QList<QStringList>({
                              {"Doe, Jane", "line one\r\nline two\nline three", "555"},
                              {"He said \"hi\"", "\"", "123"},
                              {"plain\"quote", "", "unclosed, to the end"},
                          }));
}

TEST(CsvImport, CleansTheTable) {
    // The first row that isn't blank becomes the header and fixes the width for the rows below it.
    // A byte-order mark left in place would become part of the first header's name.
    const struct {
        const char* what;
        QByteArray csv;
        QStringList headers;
        QList<QStringList> rows;
    } cases[] = {
        {"byte-order mark", "\xEF\xBB\xBFName,Phone\nAda,1\n", {"Name", "Phone"}, {{"Ada", "1"}}},
        {"empty headers named by position", "Phone,,Name,\n1,2,3,4\n", {"Phone", "Column 2", "Name", "Column 4"},
         {{"1", "2", "3", "4"}}},
        {"short rows padded, long rows cut", "a,b,c\n1\n1,2,3,4,5\n", {"a", "b", "c"}, {{"1", "", ""}, {"1", "2", "3"}}},
        {"blank rows dropped anywhere", "\n , \na,b\n\n,\n  ,\t\n1,2\r\n\r\n3,4\n", {"a", "b"}, {{"1", "2"}, {"3", "4"}}},
        {"cells trimmed", " Name ,\tPhone\n  Ada Lovelace , 555 \n", {"Name", "Phone"}, {{"Ada Lovelace", "555"}}},
        {"CR, LF and CR LF rows", "a,b\r1,2\n3,4\r\n5,6", {"a", "b"}, {{"1", "2"}, {"3", "4"}, {"5", "6"}}},
        {"header row only", "a,b\n", {"a", "b"}, {}},
        {"values stay text", "n,d\n007,2024-01-05\n", {"n", "d"}, {{"007", "2024-01-05"}}},
        {"malformed UTF-8 replaced", "N\xFFme\nx\n", {QString("N") + QChar(0xFFFD) + "me"}, {{"x"}}},
    };
    for (const auto& c : cases) {
        const SheetData sheet = readCsv(c.csv);
        EXPECT_EQ(sheet.headers, c.headers) << c.what;
        EXPECT_EQ(sheet.rows, c.rows) << c.what;
    }
}

// Rows are numbered as a spreadsheet program shows the file, so that a report can point at them.
TEST(CsvImport, NumbersRowsAsTheSpreadsheetShowsThem) {
    // Counting starts at 1 and includes the header and blank rows, although blank ones are dropped
    // from the data. In the second case the header is row 3, rows 4 and 5 are blank, 1,2 is row 6
    // and 3,4 is row 8.
    const struct {
        const char* what;
        QByteArray csv;
        QList<qint64> rowNumbers;
    } cases[] = {
        {"no gaps", "a,b\n1,2\n3,4\n", {2, 3}},
        {"blank lines before the header and between rows", "\n , \na,b\n\n,\n1,2\r\n\r\n3,4\n", {6, 8}},
        {"a line break inside quotes stays in its row", "a,b\n\"x\ny\",1\n2,3\n", {2, 3}},
        {"a sep line is no row", "sep=;\na;b\n\n1;2\n", {3}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readCsv(c.csv).rowNumbers, c.rowNumbers) << c.what;
    }
}
