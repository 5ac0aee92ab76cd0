/*
 * Feeds the reader hostile or oversized packages and checks that it refuses them with the right
 * kind of error. The helpers build the bytes, mostly through WorkbookFixture, with PackageBuilder
 * used directly where headers must lie or entries must pile up. Each package then goes through
 * readEverything, because a refusal may come on opening the workbook or only while rows are read.
 */
#include "package_builder.h"
#include "sheet_rows.h"
#include "workbook_fixture.h"
#include "xlsx/errors.h"
#include "xlsx/workbook.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace zelmo::xlsx;
using namespace zelmo::xlsx::testing;

namespace {

// Drains each sheet and drops the rows, so that an error anywhere in the package surfaces as an
// exception. The optional is dereferenced unchecked because the names come from the workbook
// itself.
void readEverything(const QByteArray& bytes, const Limits& limits = {}) {
    Workbook workbook(bytes, limits);
    for (const QString& name : workbook.sheetNames()) {
        std::optional<SheetReader> sheet = workbook.sheet(name);
        while (sheet->next()) {
        }
    }
}

// The sheet call is still needed: it makes the workbook list "S" and point to sheet1.xml, whose
// generated content is then replaced.
QByteArray withSheetPart(const QByteArray& part) {
    return WorkbookFixture().sheet("S", {}).part("xl/worksheets/sheet1.xml", part).build();
}

QByteArray sheetOf(const QString& rows) {
    return WorkbookFixture().sheet("S", rows).build();
}

// A workbook whose `part` inflates to `repeats` MiB of white space while its headers claim `declared`
// bytes.
QByteArray bomb(const QString& part, int repeats, quint32 declared) {
    // The ordinary parts are copied unchanged, so the package is a complete workbook apart from
    // the one inflated entry. A part name that matches nothing would yield a plain workbook.
    PackageBuilder package;
    const QMap<QString, QByteArray> parts = WorkbookFixture().sheet("S", {}).parts();
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        if (it.key() == part) {
            package.addRepeated(it.key(), QByteArray(1 << 20, ' '), repeats, declared);
        } else {
            package.add(it.key(), it.value());
        }
    }
    return package.build();
}

}  // namespace

TEST(UntrustedInput, RefusesPackagesBeyondTheBoundsWhileStreaming) {
    Limits tinyTotal;
    tinyTotal.maxTotalSize = 1000;
    Limits threeRows;
    threeRows.maxRows = 3;
    Limits tenCells;
    tenCells.maxCells = 10;

    PackageBuilder crowded;
    const QMap<QString, QByteArray> parts = WorkbookFixture().sheet("S", {}).parts();
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        crowded.add(it.key(), it.value());
    }
    // On top of the fixture's five parts this makes 10,005 entries. They are empty, so their
    // number is what goes over a bound and not their size.
    for (int i = 0; i < 10'000; ++i) {
        crowded.add(QStringLiteral("junk/%1").arg(i), {});
    }

    QString sparse;
    // XFD is column 16,384, so 400 rows with one cell each span 400 × 16,384 = 6,553,600
    // positions. The case expects the cell bound to count the skipped positions too, as only 400
    // cells are written.
    for (int row = 1; row <= 400; ++row) {
        sparse += QStringLiteral("<row r=\"%1\"><c r=\"XFD%1\"><v>1</v></c></row>").arg(row);
    }
    QString elevenStrings;
    // One more string than tenCells allows. The sheet in that case has no rows, so the strings
    // alone must trip the bound.
    for (int i = 0; i < 11; ++i) {
        elevenStrings += "<si><t>x</t></si>";
    }

    // Several values sit one step past an edge: row 4 against a bound of 3, row 1,048,577 after
    // the format's last row 1,048,576, and column XFE after XFD. The first two cases lie in
    // opposite directions: one inflates to 300 MiB and claims 100 bytes, the other claims 300 MiB
    // and holds 1 MiB.
    const struct {
        const char* what;
        QByteArray bytes;
        Limits limits;
        LimitError::Limit expected;
    } cases[] = {
        {"sheet inflating past its declared size", bomb("xl/worksheets/sheet1.xml", 300, 100), {},
         LimitError::Limit::EntrySize},
        {"part declaring a size past the bound", bomb("xl/workbook.xml", 1, quint32(300) << 20), {},
         LimitError::Limit::EntrySize},
        {"parts together past the total", sheetOf("<row><c><v>1</v></c></row>"), tinyTotal, LimitError::Limit::TotalSize},
        {"too many entries", crowded.build(), {}, LimitError::Limit::Entries},
        {"row past the bound", sheetOf("<row r=\"4\"><c><v>1</v></c></row>"), threeRows, LimitError::Limit::Rows},
        {"row past the format's last", sheetOf("<row r=\"1048577\"/>"), {}, LimitError::Limit::Rows},
        {"column past the format's last", sheetOf("<row><c r=\"XFE1\"><v>1</v></c></row>"), {}, LimitError::Limit::Columns},
        {"absurd column letters", sheetOf("<row><c r=\"AAAAAAAAAAAAAAAAAAAAAAAAAAAA1\"/></row>"), {}, LimitError::Limit::Columns},
        {"sparse rows past the cell bound", sheetOf(sparse), {}, LimitError::Limit::Cells},
        {"shared strings past the cell bound", WorkbookFixture().sharedStrings(elevenStrings).sheet("S", {}).build(), tenCells,
         LimitError::Limit::Cells},
    };
    for (const auto& c : cases) {
        // The packages were built along with the table, so the timer covers opening and reading
        // alone. A refusal that came only after working through all the data could miss the five
        // seconds.
        QElapsedTimer timer;
        timer.start();
        try {
            readEverything(c.bytes, c.limits);
            // Reached only if no bound was hit. An exception of another type is not caught here
            // and fails the test as well.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const LimitError& error) {
            EXPECT_EQ(error.limit(), c.expected) << c.what << ": " << error.what();
        }
        EXPECT_LT(timer.elapsed(), 5000) << c.what;
    }
}

TEST(UntrustedInput, RefusesDocumentTypeDeclarationsAndEntities) {
    // Nested entities multiply: lol3 is ten lol2, each of them ten lol, so the sheet name would
    // expand to 100 copies, or 300 characters.
    const QByteArray laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
        "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
        "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">]>"
        "<workbook><sheets><sheet name=\"&lol3;\" r:id=\"rId1\"/></sheets></workbook>";
    // This entity would pull a local file into a cell's text if it were resolved.
    const QByteArray external =
        "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]>"
        "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>&secret;</t></is></c></row></sheetData></worksheet>";
    EXPECT_THROW(readEverything(WorkbookFixture().part("xl/workbook.xml", laughs).build()), UnsafeContentError);
    EXPECT_THROW(readEverything(withSheetPart(external)), UnsafeContentError);
    // The package's root relationships are parsed as XML too, so the same refusal must hold there,
    // before the workbook part is found.
    EXPECT_THROW(readEverything(WorkbookFixture().part("_rels/.rels", "<!DOCTYPE r><Relationships/>").build()),
                 UnsafeContentError);
    // Without a declaration an entity is simply not well-formed.
    EXPECT_THROW(readEverything(withSheetPart("<worksheet><sheetData><row><c t=\"str\"><v>&secret;</v></c></row>"
                                              "</sheetData></worksheet>")),
                 XlsxError);
}
