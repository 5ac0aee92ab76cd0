/*
 * Writes numbers under various number formats into a one-column sheet, reads it back and compares
 * the typed cells. Each test hands expectCells() a list of style index, value text and expected
 * cell, and readColumn() builds and reads the workbook for it. A style index is a position in the
 * list that stylesXml() writes, so builtIn() and custom() must count in the same order.
 */
#include "sheet_rows.h"
#include "workbook_fixture.h"
#include "xlsx/workbook.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace zelmo::xlsx;
using namespace zelmo::xlsx::testing;

namespace {

// Cell formats by index: built-in ids first, then custom codes (ids from 164).
const QStringList kCustomCodes = {
    "yyyy\\-mm\\-dd",                 // 164 date, escaped separators
    "[h]:mm:ss",                      // 165 elapsed
    "0.00\"d\"",                      // 166 quoted letter: a number
    "[Red]0.0",                       // 167 colour: a number
    "mmm yy",                         // 168 date
    "h:mm AM/PM",                     // 169 time
    "[$-409]dddd, mmmm d, yyyy",      // 170 date with a locale tag
    "d/m/yy h:mm",                    // 171 date-time
    "mm:ss",                          // 172 minutes: a time
    "[Magenta]0",                     // 173 colour starting like an elapsed unit: a number
    "0.0E+00",                        // 174 scientific: a number
    "#,##0;[Red]-#,##0;\"day\"",      // 175 only the first section counts: a number
};
// The position in this array is the style index. A new id moves all custom styles up by one, which
// custom() follows through the array's size.
const int kBuiltIn[] = {0, 14, 22, 20, 46, 2};

QString stylesXml() {
    QString numFmts;
    QString xfs;
    for (int id : kBuiltIn) {
        xfs += QStringLiteral("<xf numFmtId=\"%1\"/>").arg(id);
    }
    for (qsizetype i = 0; i < kCustomCodes.size(); ++i) {
        // Some codes hold double quotes, which would end the attribute early if they were not
        // escaped.
        numFmts += QStringLiteral("<numFmt numFmtId=\"%1\" formatCode=\"%2\"/>")
                       .arg(164 + i)
                       .arg(kCustomCodes[i].toHtmlEscaped());
        xfs += QStringLiteral("<xf numFmtId=\"%1\"/>").arg(164 + i);
    }
    return QStringLiteral("<numFmts>%1</numFmts><cellXfs>%2</cellXfs>").arg(numFmts, xfs);
}

// builtIn(22) is 2. Pass only ids from kBuiltIn: another one gives 6, which is the style of custom
// code 164.
int builtIn(int id) {
    return int(std::find(std::begin(kBuiltIn), std::end(kBuiltIn), id) - std::begin(kBuiltIn));
}

// The custom styles follow the six built-in ones, so custom(165) is 6 + 165 - 164 = 7.
int custom(int id) {
    return int(std::size(kBuiltIn)) + id - 164;
}

QDateTime utc(int y, int m, int d, int h = 0, int min = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::UTC);
}

// The value goes into the XML as it stands, so it must hold no markup. The type of `expected`
// counts as well as its amount: an integer 5 does not equal a real 5.0.
struct Case {
    int style;
    const char* value;
    Cell expected;
};

std::vector<Cell> readColumn(const std::vector<Case>& cases, bool date1904) {
    QString rows;
    for (const Case& c : cases) {
        rows += QStringLiteral("<row><c s=\"%1\"><v>%2</v></c></row>").arg(c.style).arg(QString::fromUtf8(c.value));
    }
    WorkbookFixture fixture;
    fixture.styles(stylesXml()).sheet("S", rows);
    if (date1904) {
        fixture.date1904();
    }
    Workbook workbook(fixture.build());
    std::vector<Cell> cells;
    for (const SheetRow& row : readSheet(workbook, "S")) {
        // at() and value() both throw, so a row without its cell stops the test instead of being
        // passed over.
        cells.push_back(row.cells.at(0).value());
    }
    return cells;
}

void expectCells(const std::vector<Case>& cases, bool date1904 = false) {
    const std::vector<Cell> cells = readColumn(cases, date1904);
    // Must hold before the loop, which uses the same index for both vectors.
    ASSERT_EQ(cells.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cells[i], cases[i].expected) << "style " << cases[i].style << ", value " << cases[i].value;
    }
}

}  // namespace

// The written form matters: "5" is expected as an integer and "5.0" as a real, though the amount
// is the same.
TEST(CellValues, NumbersAreWholeOrRealAsWritten) {
    expectCells({
        {builtIn(0), "5", std::int64_t(5)},
        {builtIn(0), "-12", std::int64_t(-12)},
        {builtIn(0), "5.0", 5.0},
        {builtIn(0), " 2.5 ", 2.5},
        {builtIn(0), "1E+21", 1e21},
        {builtIn(0), "12345678901234567890", 12345678901234567890.0},  // beyond 64 bits
        {builtIn(2), "3", std::int64_t(3)},                            // 0.00 is not a date
    });
}

// The whole part of a value counts days and the fraction is the time of day, so 0.001 is 86400 ms.
// 45296.999999999 lies less than 0.1 ms before midnight and rounds into the next day. 59 and 61
// are neighbouring dates because the 1900 system counts a 29 February 1900 that never existed.
// Style 99 lies beyond the 18 formats written.
TEST(CellValues, NumberFormatsDecideDatesAndTimes) {
    expectCells({
        {builtIn(14), "45296", QDate(2024, 1, 5)},
        {builtIn(14), "45296.75", QDate(2024, 1, 5)},
        {builtIn(22), "45296.5", utc(2024, 1, 5, 12)},
        {builtIn(22), "45296.999999999", utc(2024, 1, 6)},  // rounds to the millisecond first
        {builtIn(20), "0.5", std::chrono::milliseconds(12h)},
        {builtIn(20), "1.25", std::chrono::milliseconds(6h)},  // time of day
        {builtIn(46), "1.25", std::chrono::milliseconds(30h)},  // elapsed
        {builtIn(14), "-1", std::int64_t(-1)},                  // before the epoch: kept as a number
        {builtIn(14), "3000000", std::int64_t(3000000)},        // after 9999: kept as a number
        {builtIn(14), "1", QDate(1900, 1, 1)},
        {builtIn(14), "59", QDate(1900, 2, 28)},
        {builtIn(14), "61", QDate(1900, 3, 1)},
        {custom(164), "45296", QDate(2024, 1, 5)},
        {custom(165), "1.5", std::chrono::milliseconds(36h)},
        {custom(166), "1.5", 1.5},
        {custom(167), "45296", std::int64_t(45296)},
        {custom(168), "45296", QDate(2024, 1, 5)},
        {custom(169), "0.75", std::chrono::milliseconds(18h)},
        {custom(170), "45296", QDate(2024, 1, 5)},
        {custom(171), "45296.25", utc(2024, 1, 5, 6)},
        {custom(172), "0.001", std::chrono::milliseconds(86400)},
        {custom(173), "7", std::int64_t(7)},
        {custom(174), "45296", std::int64_t(45296)},
        {custom(175), "45296", std::int64_t(45296)},
        {99, "45296", std::int64_t(45296)},  // unknown cell format: a plain number
    });
}

// The two systems lie 1462 days apart: 43834 + 1462 = 45296, the number used for the same date in
// the test above.
TEST(CellValues, The1904DateSystemCountsFromItsOwnEpoch) {
    expectCells({{builtIn(14), "0", QDate(1904, 1, 1)}, {builtIn(14), "43834", QDate(2024, 1, 5)}}, true);
}
