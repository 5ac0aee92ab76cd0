/*
 * Checks how rows are exported as CSV and as workbooks, and how both reach the downloads folder.
 * The writers are fed texts that could act as formulas or break the layout, and their bytes are
 * parsed again with the project's own readers to see what a cell turns into. CSV marks risky text
 * with a leading apostrophe, while a workbook keeps the text unchanged as a text cell. The last
 * test runs the whole path from exporter through saver client and linked messengers to the
 * plug-in, using temporary folders.
 */
#include "core/utils/export/csv_writer.h"
#include "core/utils/export/file_exporter.h"
#include "core/utils/export/workbook_writer.h"
#include "core/errors/app_failure.h"
#include "core/utils/spreadsheet/spreadsheet_reader.h"
#include "core/utils/spreadsheet/workbook_cell_text.h"
#include "platform/file_saver_client.h"
#include "plugins/file_saver_plugin.h"
#include "xlsx/workbook.h"

#include "engine/binary_messenger.h"
#include "testing/await.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace zelmo {
namespace {

// Texts that a spreadsheet program would run, split or misread if written carelessly.
const QStringList kHostileCells{
    QStringLiteral("=HYPERLINK(\"http://x.example\",\"click\")"),
    QStringLiteral("+1+cmd|' /C calc'!A0"),
    QStringLiteral("-2+3"),
    QStringLiteral("@SUM(A1:A2)"),
    QStringLiteral("\t=1+1"),
    QStringLiteral("\r=1+1"),
    QStringLiteral("a,b"),
    QStringLiteral("say \"hi\""),
    QStringLiteral("two\r\nlines"),
    QStringLiteral("<b>&amp;</b>"),
    QStringLiteral("caf\u00E9 \U0001F600"),
    QStringLiteral("-12.50"),
    QStringLiteral("'quoted"),
    QString(),
};

struct FieldCase {
    QString cell;
    QString field;
};

TEST(CsvWriter, GuardsFormulasAndQuotesOnlyWhatNeedsIt) {
    // A leading =, +, -, @, tab or carriage return gets an apostrophe, but plain negative numbers
    // such as -12.50 keep their form; -1e5 and a lone minus do not pass as plain. Quoting comes
    // after the guard, so =A1,B1 ends up with the apostrophe inside the quotes. Outer spaces also
    // force quotes.
    const std::vector<FieldCase> cases{
        {u"plain"_s, u"plain"_s},
        {u"=1+1"_s, u"'=1+1"_s},
        {u"+1"_s, u"'+1"_s},
        {u"-2+3"_s, u"'-2+3"_s},
        {u"@A1"_s, u"'@A1"_s},
        {u"\t1"_s, u"'\t1"_s},
        {u"\r1"_s, u"\"'\r1\""_s},
        {u"=A1,B1"_s, u"\"'=A1,B1\""_s},
        {u"-12.50"_s, u"-12.50"_s},
        {u"-7"_s, u"-7"_s},
        {u"-"_s, u"'-"_s},
        {u"-1e5"_s, u"'-1e5"_s},
        {u"a=1"_s, u"a=1"_s},
        {u"a,b"_s, u"\"a,b\""_s},
        {u"say \"hi\""_s, u"\"say \"\"hi\"\"\""_s},
        {u"line\nbreak"_s, u"\"line\nbreak\""_s},
        {u" padded"_s, u"\" padded\""_s},
        {u"padded "_s, u"\"padded \""_s},
        {QString(), QString()},
    };
    for (const FieldCase& c : cases) {
        EXPECT_EQ(CsvWriter::field(c.cell), c.field) << c.cell.toStdString();
    }
}

TEST(CsvWriter, WritesCrLfBetweenRowsAndTheMarkOnlyWhenAsked) {
    CsvWriter plain;
    plain.addRow({u"Date"_s, u"Total"_s});
    plain.addRow({u"2026-03-05"_s, u"4"_s});
    // The line break stands between rows only, so nothing follows the last one.
    EXPECT_EQ(plain.bytes(), QByteArray("Date,Total\r\n2026-03-05,4"));

    CsvWriter marked(CsvWriter::Options{.byteOrderMark = true});
    marked.addRow({u"caf\u00E9"_s});
    // The literal is split because a hex escape takes in every hex digit after it: unsplit, the c
    // and a of "caf" would be read as part of \xBF.
    EXPECT_EQ(marked.bytes(), QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9"));
    EXPECT_EQ(CsvWriter().bytes(), QByteArray());
}

// What the project's own reader gives back for a written cell: the guarded text, trimmed as the
// reader trims every value.
QString readBack(const QString& cell) {
    QString guarded = CsvWriter::field(cell);
    // A field that starts with a quote has been quoted as a whole, since a quote in the cell
    // itself forces quoting. Dropping the outer pair and halving the doubled quotes undoes that.
    if (guarded.startsWith(u'"')) {
        guarded = guarded.mid(1, guarded.size() - 2).replace(u"\"\""_s, u"\""_s);
    }
    // The apostrophe shields leading whitespace: a tab before =1+1 follows the guard, so trimming
    // leaves it in place.
    return guarded.trimmed();
}

TEST(CsvWriter, HostileCellsComeBackAsWrittenThroughTheProjectsReader) {
    CsvWriter csv(CsvWriter::Options{.byteOrderMark = true});
    csv.addRow({u"Cell"_s, u"Next"_s});
    for (const QString& cell : kHostileCells) {
        // The second column shows whether a cell stayed in its bounds: a comma or line break that
        // leaked out would shift or lose "after".
        csv.addRow({cell, u"after"_s});
    }
    const SheetData sheet = SpreadsheetReader::read(csv.bytes(), u"export.csv"_s);
    EXPECT_EQ(sheet.headers, QStringList({u"Cell"_s, u"Next"_s}));
    QStringList expected;
    for (const QString& cell : kHostileCells) {
        expected.append(readBack(cell));
    }
    QStringList cells;
    for (const QStringList& row : sheet.rows) {
        cells.append(row[0]);
        EXPECT_EQ(row[1], u"after"_s);
    }
    EXPECT_EQ(cells, expected);
}

QList<QStringList> readWorkbook(const QByteArray& bytes, const QString& sheetName) {
    xlsx::Workbook workbook(bytes);
    std::optional<xlsx::SheetReader> sheet = workbook.sheet(sheetName);
    // A missing sheet is reported without stopping, so the loop below tests the optional again and
    // the caller gets an empty list.
    EXPECT_TRUE(sheet.has_value()) << sheetName.toStdString();
    QList<QStringList> rows;
    while (sheet && sheet->next()) {
        QStringList cells;
        for (const auto& cell : sheet->row()) {
            cells.append(WorkbookCellText::of(cell));
        }
        rows.append(cells);
    }
    return rows;
}

TEST(WorkbookWriter, HostileCellsStayTextAndNumbersStayNumbers) {
    QTemporaryDir scratch;
    WorkbookWriter writer;
    writer.addRow({u"Agent"_s, u"Hours"_s, u"Note"_s});
    // Control characters are mostly not allowed in XML 1.0, so the writer has to encode them in a
    // way that the reader turns back into the same text.
    const QString control = QStringLiteral("bell\u0007 and nul-free controls \u0001\u001F");
    const QString longText = QString(40000, u'x');
    QStringList cells = kHostileCells;
    cells << control << longText;
    for (const QString& cell : cells) {
        writer.addRow({cell, 7.25, std::monostate{}});
    }
    const QByteArray bytes = writer.encode(scratch.path());
    // Hidden files are listed as well, so a leftover with a dot name would also be noticed.
    EXPECT_TRUE(QDir(scratch.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "the temporary file stays";

    xlsx::Workbook workbook(bytes);
    EXPECT_EQ(workbook.sheetNames(), QStringList({u"Sheet1"_s}));
    const QList<QStringList> rows = readWorkbook(bytes, u"Sheet1"_s);
    // Must stop the test on a mismatch, because the rows are indexed directly below. The extra one
    // is the header.
    ASSERT_EQ(rows.size(), cells.size() + 1);
    EXPECT_EQ(rows[0], QStringList({u"Agent"_s, u"Hours"_s, u"Note"_s}));
    for (qsizetype i = 0; i < cells.size(); ++i) {
        // A cell holds at most 32767 characters, so the 40000-character text is expected cut to
        // that length; the others come back whole, without an apostrophe.
        const QString expected = cells[i] == longText ? longText.left(32767) : cells[i];
        EXPECT_EQ(rows[i + 1].value(0), expected) << i;
        EXPECT_EQ(rows[i + 1].value(1), u"7.25"_s);
    }
}

TEST(WorkbookWriter, SheetNamesFollowTheWorkbookRules) {
    QTemporaryDir scratch;
    WorkbookWriter writer;
    // Forbidden characters become underscores, and names that differ only in case count as
    // duplicates. Nothing usable remains of a lone apostrophe, so it falls back to "Sheet". Names
    // are cut to 31 characters, and a suffix has to fit inside that: 27 characters plus " (2)".
    for (const QString& name : {u"Calls: March [2026]?"_s, u"calls_ march _2026__"_s, u"'"_s,
                                u"A very long sheet name that goes past the limit"_s,
                                u"A very long sheet name that goes past the limit"_s}) {
        writer.addSheet(name);
        writer.addRow({name});
    }
    xlsx::Workbook workbook(writer.encode(scratch.path()));
    EXPECT_EQ(workbook.sheetNames(),
              QStringList({u"Calls_ March _2026__"_s, u"calls_ march _2026__ (2)"_s, u"Sheet"_s,
                           u"A very long sheet name that goe"_s, u"A very long sheet name that (2)"_s}));
    // Encoding the same writer a second time must still give the full content; the row is the raw
    // name, showing that only the sheet's title was changed.
    EXPECT_EQ(readWorkbook(writer.encode(scratch.path()), u"Sheet"_s), QList<QStringList>({{u"'"_s}}));
    // The folder for the temporary file does not exist, and this has to surface as an AppFailure
    // and not as empty bytes.
    EXPECT_THROW(WorkbookWriter().encode(scratch.filePath(u"missing/folder"_s)), AppFailure);
}

// Both kinds of export reach the downloads folder through the file-saving plug-in, byte for byte.
TEST(FileExporter, SavesThroughTheFileSaver) {
    QTemporaryDir downloads;
    QTemporaryDir temp;
    engine::BinaryMessenger app;
    engine::BinaryMessenger platform;
    // Joins the two ends so that calls made by the saver client on the app side arrive at the
    // plug-in on the platform side.
    engine::BinaryMessenger::link(app, platform);
    plugins::FileSaverPlugin plugin(platform, QDir(downloads.path()));
    FileSaverClient saver(app);
    FileExporter exporter(saver, TemporaryFolder(temp.path()));

    CsvWriter csv;
    csv.addRow({u"=1+1"_s});
    const QString csvPath = zelmo::testing::await(exporter.save(u"call-volume-2026-03-05"_s, csv));
    EXPECT_EQ(csvPath, QDir(downloads.path()).filePath(u"call-volume-2026-03-05.csv"_s));
    QFile csvFile(csvPath);
    ASSERT_TRUE(csvFile.open(QIODevice::ReadOnly));
    // The guard is part of the saved file, and with default options no byte order mark precedes
    // it.
    EXPECT_EQ(csvFile.readAll(), QByteArray("'=1+1"));

    WorkbookWriter workbook;
    workbook.addRow({u"Agent"_s, 8.0});
    const QString first = zelmo::testing::await(exporter.save(u"attendance-2026-03-05"_s, workbook));
    // Saving under a taken name must leave the first file alone and number the second, which is
    // why the two returned paths differ.
    const QString second = zelmo::testing::await(exporter.save(u"attendance-2026-03-05"_s, workbook));
    EXPECT_EQ(QFileInfo(first).fileName(), u"attendance-2026-03-05.xlsx"_s);
    EXPECT_EQ(QFileInfo(second).fileName(), u"attendance-2026-03-05 (1).xlsx"_s);
    QFile saved(first);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(readWorkbook(saved.readAll(), u"Sheet1"_s), QList<QStringList>({{u"Agent"_s, u"8"_s}}));
    EXPECT_TRUE(QDir(TemporaryFolder(temp.path()).path()).isEmpty()) << "scratch files are removed";
}

}  // namespace
}  // namespace zelmo
