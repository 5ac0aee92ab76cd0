#include "core/utils/spreadsheet/spreadsheet_reader.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <cstring>

using zelmo::SheetData;
using zelmo::SpreadsheetReader;

namespace {

SheetData readCsv(const QByteArray& bytes) {
    return SpreadsheetReader::read(bytes, "leads.csv");
}

}  // namespace

// Cells share large blocks of text and repeated fields share one string: each cell must still
// behave as a string of its own.
TEST(CsvCells, BehaveAsIndependentStrings) {
    SheetData sheet = readCsv("Name,City\nAda,Leeds\nGrace,Leeds\n");
    QString& first = sheet.rows[0][1];
    ASSERT_EQ(first, "Leeds");
    first.append(" North");
    first[0] = u'l';
    sheet.rows[0][0].chop(1);
    EXPECT_EQ(sheet.rows, QList<QStringList>({{"Ad", "leeds North"}, {"Grace", "Leeds"}}));
    EXPECT_EQ(sheet.headers, QStringList({"Name", "City"}));
    // Terminated like any QString, for code that hands utf16() to C interfaces.
    for (const QString& cell : sheet.rows[1]) {
        EXPECT_EQ(cell.utf16()[cell.size()], 0) << cell.toStdString();
    }
    EXPECT_EQ(std::strlen(qPrintable(sheet.rows[1][0])), 5u);
}

TEST(CsvCells, ManyRepeatedAndDistinctValuesReadBack) {
    // More distinct values than the reader remembers, interleaved with repeats, quoted and not.
    QByteArray csv = "Id,Tag,Note\n";
    QList<QStringList> expected;
    for (int i = 0; i < 40'000; ++i) {
        const QString tag = QStringLiteral("tag %1").arg(i % 3000);
        const QString note = i % 2 ? QStringLiteral("say \"%1\"").arg(i % 7) : QStringLiteral("n%1").arg(i);
        csv += QByteArray::number(i) + ',' + tag.toUtf8() + ",\"" + note.toUtf8().replace("\"", "\"\"") + "\"\n";
        expected.append({QString::number(i), tag, note});
    }
    EXPECT_EQ(readCsv(csv).rows, expected);
}

TEST(CsvCells, DecodesUtf8PerField) {
    const struct {
        const char* what;
        QByteArray csv;
        QList<QStringList> rows;
    } cases[] = {
        {"multi-byte text, quoted and not", "a,b\nJosé,\"Zoë, \"\"Ü\"\"\"\n", {{"José", "Zoë, \"Ü\""}}},
        {"a broken sequence at a field's end", "a,b\nx\xC3,y\n", {{"x" + QString(QChar(0xFFFD)), "y"}}},
        {"no-break spaces trimmed like other white space", "a\n\xC2\xA0x\xC2\xA0\n", {{"x"}}},
        {"a non-ASCII delimiter named by the sep line", "sep=\xC2\xA7\na\xC2\xA7" "b\n1\xC2\xA7\"2\xC2\xA7\"\n",
         {{"1", QString::fromUtf8("2\xC2\xA7")}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readCsv(c.csv).rows, c.rows) << c.what;
    }
}
