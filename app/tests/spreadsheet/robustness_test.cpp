/*
 * Feeds damaged and hostile files to the reader and requires each read to end in a well-formed
 * table or an `AppFailure`, within a time limit. The damage tests start from valid input and apply
 * seeded random edits at three levels: inside one workbook part, across the finished package, and
 * in CSV text. They accept either outcome, since an edit may be harmless. The last two tests build
 * inputs that must be refused with the generic message.
 */
#include "core/errors/app_failure.h"
#include "core/utils/spreadsheet/spreadsheet_reader.h"
#include "package_builder.h"
#include "qt_printers.h"
#include "workbook_fixture.h"
#include "xlsxwriter_workbook.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <xlsxwriter.h>

using zelmo::AppFailure;
using zelmo::SpreadsheetReader;
using zelmo::xlsx::testing::PackageBuilder;
using zelmo::xlsx::testing::WorkbookFixture;
using zelmo::xlsx::testing::XlsxWriterWorkbook;

namespace {

const QString kGeneric = "Something went wrong. Please try again.";

// Bytes that matter to the formats: markup, quotes, delimiters, line breaks, digits, broken UTF-8,
// and (as the literal's terminator) NUL.
const char kNastyBytes[] = "<>/\"'&;=,|\t\r\n 0159-.Ex#_\xC3\xFF";
// The length is passed explicitly so that the terminating NUL is included; building from the
// pointer alone would stop before it.
const QByteArray kNasty(kNastyBytes, sizeof(kNastyBytes));

// A few random edits: overwrite a byte, delete, duplicate or cut off a stretch.
QByteArray mutate(QByteArray bytes, QRandomGenerator& random) {
    // `bounded(4)` yields 0 to 3, so there are one to four edits, fewer if the bytes run out.
    const int edits = 1 + int(random.bounded(4));
    for (int i = 0; i < edits && !bytes.isEmpty(); ++i) {
        // The size is read again on each pass because earlier edits change it, which keeps the
        // position inside the data.
        const qsizetype at = qsizetype(random.bounded(quint32(bytes.size())));
        // A stretch is 1 to 40 bytes long, clipped to what is left: with 10 bytes and position 8
        // it is at most 2.
        const qsizetype length = std::min<qsizetype>(1 + random.bounded(40), bytes.size() - at);
        // Two of the five equally likely values overwrite a byte, so that edit comes up twice as
        // often as each of the others.
        switch (random.bounded(5)) {
        case 0:
        case 1:
            bytes[at] = kNasty[qsizetype(random.bounded(quint32(kNasty.size())))];
            break;
        case 2:
            bytes.remove(at, length);
            break;
        case 3:
            bytes.insert(at, bytes.mid(at, length));
            break;
        default:
            // Position 0 empties the data, which also ends the loop.
            bytes.truncate(at);
            break;
        }
    }
    return bytes;
}

// Reads `bytes`; a failure must be an AppFailure with a message, and every read must end promptly.
void expectReadOrAppFailure(const QByteArray& bytes, const QString& fileName, const std::string& variant) {
    QElapsedTimer timer;
    timer.start();
    try {
        const zelmo::SheetData sheet = SpreadsheetReader::read(bytes, fileName);
        for (const QStringList& row : sheet.rows) {
            // Rows must be padded or cut to the header's width, because users of the table index
            // rows by header column. A mismatch leaves this helper at once, but the caller's loop
            // goes on to its next variant.
            ASSERT_EQ(row.size(), sheet.headers.size()) << variant;
        }
    } catch (const AppFailure& failure) {
        EXPECT_FALSE(failure.message().isEmpty()) << variant;
    } catch (const std::exception& error) {
        // Any other standard exception means that a parsing or library error got past the reader
        // untranslated.
        ADD_FAILURE() << variant << ": " << error.what();
    }
    EXPECT_LT(timer.elapsed(), 3000) << variant;
}

// Packs many features into one small workbook so that random edits have varied markup to hit: a
// shared string split into two runs, an escaped character, custom and built-in number formats, a
// skipped row and several cell types. The second sheet is the active one, and its data row reaches
// column G although the headers end at C.
QMap<QString, QByteArray> sampleParts() {
    return WorkbookFixture()
        .sharedStrings("<si><t>Name</t></si><si><r><t>Pho</t></r><r><t>ne</t></r></si><si><t>Ada_x000D_</t></si>")
        .styles("<numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd;@\"/></numFmts>"
                "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"46\"/></cellXfs>")
        .sheet("Other", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")
        .sheet("Leads",
               "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"inlineStr\">"
               "<is><t>Joined</t></is></c></row><row r=\"3\"><c r=\"A3\" t=\"s\"><v>2</v></c><c r=\"B3\"><v>5551234</v></c>"
               "<c r=\"C3\" s=\"1\"><v>45296.5</v></c><c r=\"D3\" s=\"2\"><v>1.5</v></c><c r=\"E3\" t=\"b\"><v>1</v></c>"
               "<c r=\"F3\" t=\"e\"><v>#REF!</v></c><c r=\"G3\" t=\"str\"><f>A3</f><v>x</v></c></row>")
        .activeTab(1)
        .parts();
}

}  // namespace

TEST(Robustness, DamagedWorkbookPartsReadOrFailCleanly) {
    const QMap<QString, QByteArray> parts = sampleParts();
    const QStringList names = parts.keys();
    for (quint32 seed = 1; seed <= 300; ++seed) {
        // A new generator for each seed makes a variant depend on its seed alone, so the seed in a
        // failure message is enough to repeat it.
        QRandomGenerator random(seed);
        QMap<QString, QByteArray> damaged = parts;
        // `QMap` returns its keys in sorted order, so a given seed picks the same part on each
        // run.
        const QString part = names[qsizetype(random.bounded(quint32(names.size())))];
        damaged[part] = mutate(damaged[part], random);
        // The package is put together after the damage, so the edits sit inside one part while the
        // archive around it is built as usual. Damage to the archive itself is left to the next
        // test.
        expectReadOrAppFailure(WorkbookFixture::build(damaged), "leads.xlsx",
                               "seed " + std::to_string(seed) + " in " + part.toStdString());
    }
}

TEST(Robustness, DamagedPackagesReadOrFailCleanly) {
    const QByteArray package = XlsxWriterWorkbook::build([](lxw_workbook* book) {
        lxw_worksheet* sheet = workbook_add_worksheet(book, "Leads");
        for (lxw_row_t row = 0; row < 30; ++row) {
            // Row 0 supplies the header; the 29 rows after it are data.
            worksheet_write_string(sheet, row, 0, row ? "Ada" : "Name", nullptr);
            worksheet_write_number(sheet, row, 1, row * 1.5, nullptr);
        }
    });
    for (quint32 seed = 1; seed <= 200; ++seed) {
        QRandomGenerator random(seed);
        expectReadOrAppFailure(mutate(package, random), "leads.xlsx", "seed " + std::to_string(seed));
    }
    // Cuts at 0, 97, 194 and so on cover an empty file and a package broken off at many points. A
    // zip archive keeps its directory at the end, so a cut copy loses some or all of it.
    for (qsizetype length = 0; length < package.size(); length += 97) {
        expectReadOrAppFailure(package.left(length), "leads.xlsx", "cut at " + std::to_string(length));
    }
}

TEST(Robustness, DamagedCsvReadsOrFailsCleanly) {
    // Combines a byte-order mark, quoted delimiters and line breaks, doubled quotes, blank rows
    // and an unclosed quote, so that edits land near the syntax the parser has to track.
    const QByteArray csv = "\xEF\xBB\xBFName;\"Note\";Phone\r\n\"Doe; Jane\";\"said \"\"hi\"\"\r\nthen left\";555\r\n"
                           "\n;;\nAda;;\"unclosed\r\n";
    for (quint32 seed = 1; seed <= 300; ++seed) {
        QRandomGenerator random(seed);
        expectReadOrAppFailure(mutate(csv, random), "leads.csv", "seed " + std::to_string(seed));
    }
}

TEST(Robustness, HostileWorkbooksEndInTheGenericFailure) {
    const QMap<QString, QByteArray> parts = WorkbookFixture().sheet("S", "<row><c><v>1</v></c></row>").parts();
    // Copies a valid workbook part by part and lets the callback supply the worksheet, so the rest
    // of the package gives no other reason for a refusal. It holds `parts` by reference and must
    // not outlive it.
    const auto packageWith = [&parts](const std::function<void(PackageBuilder&, const QString&)>& sheetPart) {
        PackageBuilder package;
        for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
            if (it.key() == "xl/worksheets/sheet1.xml") {
                sheetPart(package, it.key());
            } else {
                package.add(it.key(), it.value());
            }
        }
        return package;
    };
    // A gigabyte of white space that claims to be 100 bytes.
    const QByteArray bomb =
        packageWith([](PackageBuilder& package, const QString& name) {
            package.addRepeated(name, QByteArray(1 << 20, ' '), 1024, 100);
        }).build();
    // A gigabyte that says so.
    const QByteArray honestBomb =
        packageWith([](PackageBuilder& package, const QString& name) {
            package.addRepeated(name, QByteArray(1 << 20, ' '), 1024, quint32(1) << 30);
        }).build();
    // `a` is 10 characters, `b` is ten of those and `c` six of `b`, so the cell would expand to
    // only 600 characters. The file must be refused even though the result would be small.
    const QByteArray laughs = WorkbookFixture()
                                  .sheet("S", {})
                                  .part("xl/worksheets/sheet1.xml",
                                        "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\">"
                                        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;\">]>"
                                        "<worksheet><sheetData><row><c t=\"str\"><v>&c;</v></c></row></sheetData></worksheet>")
                                  .build();
    // The sheet's name refers to a local file. The read has to fail rather than put that file's
    // content into the workbook's data.
    const QByteArray external = WorkbookFixture()
                                    .part("xl/workbook.xml",
                                          "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>"
                                          "<workbook><sheets><sheet name=\"&x;\"/></sheets></workbook>")
                                    .build();
    PackageBuilder crowded = packageWith([&parts](PackageBuilder& package, const QString& name) {
        package.add(name, parts.value(name));
    });
    // The worksheet in this package is the valid one, so the 10,001 additional empty parts are
    // what must get it refused.
    for (int i = 0; i < 10'001; ++i) {
        crowded.add(QStringLiteral("customXml/item%1.xml").arg(i), {});
    }
    QString wide;
    for (int row = 1; row <= 1000; ++row) {
        // XFD is column 16,384, the last one the format allows. Each row stores a single cell, but
        // padding 1000 rows to that width would make over 16 million. `arg` fills in both `%1`
        // markers with the row number.
        wide += QStringLiteral("<row r=\"%1\"><c r=\"XFD%1\"><v>1</v></c></row>").arg(row);
    }

    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"zip bomb with a lying header", bomb},
        {"zip bomb with an honest header", honestBomb},
        {"entity expansion", laughs},
        {"external entity", external},
        {"too many entries", crowded.build()},
        {"rows a full format wide", WorkbookFixture().sheet("S", wide).build()},
    };
    for (const auto& c : cases) {
        QElapsedTimer timer;
        timer.start();
        try {
            SpreadsheetReader::read(c.bytes, "leads.xlsx");
            // This failure is not fatal, so the time limit below is still checked and the
            // remaining cases still run.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const AppFailure& failure) {
            // Unlike the damage tests, which take any message that isn't empty, this one insists
            // on the generic text.
            EXPECT_EQ(failure.message(), kGeneric) << c.what;
        }
        EXPECT_LT(timer.elapsed(), 10000) << c.what;
    }
}

// The data rows hold one cell each, yet padding 100 of them to 100,000 columns would create 10
// million cells.
TEST(Robustness, CsvTooWideToPadIsRefused) {
    // 400 kB whose header row would pad every later row to 100,000 cells.
    const QByteArray csv = "a" + QByteArray(",a").repeated(99'999) + '\n' + QByteArray("x\n").repeated(100);
    try {
        SpreadsheetReader::read(csv, "wide.csv");
        ADD_FAILURE() << "accepted";
    } catch (const AppFailure& failure) {
        EXPECT_EQ(failure.message(), kGeneric);
    }
}
