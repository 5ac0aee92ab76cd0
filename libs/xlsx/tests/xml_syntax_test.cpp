/*
 * Exercises the reader's XML parsing through whole workbooks, since the sheet part is the way in.
 * sheetPart wraps row markup in a worksheet, withSheetPart packs any bytes as the only sheet, and
 * rowsOf or inlineText reads the result back. The first two tests cover markup that must be
 * understood, the last covers markup that must be refused and the kind of error each refusal
 * gives.
 */
#include "sheet_rows.h"
#include "workbook_fixture.h"
#include "xlsx/errors.h"
#include "xlsx/workbook.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

using namespace zelmo::xlsx;
using namespace zelmo::xlsx::testing;

namespace {

// A plain character array, so that it converts to QString where it is passed to arg().
constexpr char kMain[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// A workbook whose only sheet part is `part`, verbatim.
QByteArray withSheetPart(const QByteArray& part) {
    // The generated sheet must exist for the workbook to refer to sheet1.xml; part() then swaps in
    // the bytes untouched, whatever their encoding or faults.
    return WorkbookFixture().sheet("S", {}).part("xl/worksheets/sheet1.xml", part).build();
}

// Rows go in unescaped, so a case can hold broken markup. The declaration names UTF-8, and the
// result is encoded as UTF-8.
QByteArray sheetPart(const QString& rows) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"%1\"><sheetData>%2</sheetData>"
                          "</worksheet>")
        .arg(kMain, rows)
        .toUtf8();
}

std::vector<SheetRow> rowsOf(const QByteArray& bytes) {
    Workbook workbook(bytes);
    return readSheet(workbook, "S");
}

// Returns the text of the first cell of the only row. Any other shape gives a marker in
// parentheses instead of dereferencing something absent, so a mismatch shows up in the comparison
// as readable text.
QString inlineText(const QString& row) {
    const std::vector<SheetRow> rows = rowsOf(withSheetPart(sheetPart(row)));
    if (rows.size() != 1 || rows[0].cells.empty() || !rows[0].cells[0]) {
        return "(no cell)";
    }
    // The cell is an optional around a variant: the check above proves it is set, and get_if then
    // gives null if it holds a type other than text.
    const QString* text = std::get_if<QString>(&*rows[0].cells[0]);
    return text ? *text : "(not text)";
}

}  // namespace

TEST(XmlSyntax, ReadsTheMarkupSpreadsheetWritersUse) {
    // The line break case tells literal characters from references: the CR LF pair and the lone CR
    // in the markup both become LF, while &#13; survives as a real carriage return. In the CDATA
    // case "&amp;" stays five characters, because references are not resolved there.
    const struct {
        const char* what;
        QString row;
        QString text;
    } cases[] = {
        {"predefined entities and character references",
         "<row><c t=\"inlineStr\"><is><t>a &amp; b &lt;&gt; &quot;q&quot; &apos; &#65;&#x42; &#x1F600;</t></is></c></row>",
         QString::fromUtf8("a & b <> \"q\" ' AB \U0001F600")},
        {"CDATA taken as it stands", "<row><c t=\"inlineStr\"><is><t><![CDATA[<b>&amp;</b>]]></t></is></c></row>",
         "<b>&amp;</b>"},
        {"comments and processing instructions skipped",
         "<row><!-- a > b --><c t=\"inlineStr\"><?pi x?><is><t>x<!-- in -->y</t></is></c><?pi data?></row>", "xy"},
        {"single quotes, spaces around '=' and before '>'",
         "<row ><c t = 'inlineStr' r\t=\"A1\" ><is><t>q</t></is></c></row>", "q"},
        {"'>' inside an attribute value", "<row><c t=\"inlineStr\" x=\"a>b\"><is><t>gt</t></is></c></row>", "gt"},
        {"line breaks normalised", "<row><c t=\"inlineStr\"><is><t>a\r\nb\rc&#13;</t></is></c></row>", "a\nb\nc\r"},
        {"text in a child of <t> is not its text", "<row><c t=\"inlineStr\"><is><t>a<x>b</x>c</t></is></c></row>", "ac"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(inlineText(c.row), c.text) << c.what;
    }
}

TEST(XmlSyntax, ReadsPrefixedNamesUtf16AndTokensAcrossChunks) {
    const QByteArray prefixed = QStringLiteral("<x:worksheet xmlns:x=\"%1\"><x:sheetData><x:row r=\"2\"><x:c r=\"B2\" "
                                               "t=\"inlineStr\"><x:is><x:t>p</x:t></x:is></x:c></x:row></x:sheetData>"
                                               "</x:worksheet>")
                                    .arg(kMain)
                                    .toUtf8();
    // The prefix must be ignored in favour of the namespace it is bound to. Row 2 gives index 1,
    // and B2 leaves column A as std::nullopt.
    EXPECT_EQ(rowsOf(withSheetPart(prefixed)), (std::vector<SheetRow>{{1, {std::nullopt, QString("p")}}}));

    for (const auto encoding : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
        // The text still declares UTF-8 while its bytes are UTF-16, so the byte order mark has to
        // win over the declaration.
        const QByteArray utf16 = encoder(QString::fromUtf8(sheetPart("<row><c t=\"inlineStr\"><is><t>é</t></is></c></row>")));
        EXPECT_EQ(rowsOf(withSheetPart(utf16)), (std::vector<SheetRow>{{0, {QString::fromUtf8("é")}}}));
    }

    // Parts arrive in chunks of a few hundred kilobytes: text, tags and references must join up
    // wherever a chunk ends.
    const QString longText = QString::fromUtf8("ü&amp;").repeated(150'000);
    QString rows;
    for (int i = 0; i < 3; ++i) {
        rows += QStringLiteral("<row><c t=\"inlineStr\" s=\"0\" r=\"A%1\"><is><t>%2</t></is></c></row>").arg(i + 1).arg(longText);
    }
    const std::vector<SheetRow> read = rowsOf(withSheetPart(sheetPart(rows)));
    // Stops the test here if rows are missing, as the loop below would pass without checking
    // anything on an empty result.
    ASSERT_EQ(read.size(), 3u);
    for (const SheetRow& row : read) {
        EXPECT_EQ(std::get<QString>(*row.cells.at(0)), QString::fromUtf8("ü&").repeated(150'000));
    }
}

TEST(XmlSyntax, RefusesMalformedAndUnsafeMarkup) {
    // The flag says which error is due: true for document types and undeclared entities, false for
    // markup that is merely malformed. Chopping 20 bytes cuts inside the closing sheetData tag,
    // after a complete row. The \xFF byte is put in after encoding, because a QString could not
    // carry it through toUtf8().
    const struct {
        const char* what;
        QByteArray part;
        bool unsafe;
    } cases[] = {
        {"end tag of another element", sheetPart("<row><c><v>1</c></v></row>"), false},
        {"document cut short", sheetPart("<row><c><v>1</v></c></row>").chopped(20), false},
        {"bare ampersand", sheetPart("<row><c t=\"str\"><v>a & b</v></c></row>"), false},
        {"character reference to NUL", sheetPart("<row><c t=\"str\"><v>&#0;</v></c></row>"), false},
        {"character reference to a surrogate", sheetPart("<row><c t=\"str\"><v>&#xD800;</v></c></row>"), false},
        {"'<' in an attribute value", sheetPart("<row r=\"<1\"/>"), false},
        {"attribute without a value", sheetPart("<row r/>"), false},
        {"text before the root", "text" + sheetPart({}), false},
        {"malformed UTF-8", sheetPart("<row><c t=\"str\"><v>X</v></c></row>").replace('X', '\xFF'), false},
        {"entity never declared", sheetPart("<row><c t=\"str\"><v>&ext;</v></c></row>"), true},
        {"entity in an attribute", sheetPart("<row r=\"&ext;\"/>"), true},
        {"document type after the declaration", "<?xml version=\"1.0\"?><!DOCTYPE w><worksheet/>", true},
    };
    for (const auto& c : cases) {
        try {
            Workbook workbook(withSheetPart(c.part));
            std::optional<SheetReader> sheet = workbook.sheet("S");
            // Reads to the end because a fault can lie behind rows that are fine, as in the
            // document cut short.
            while (sheet->next()) {
            }
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const UnsafeContentError&) {
            // Being refused is not enough: a case that raises the other kind of error lands in the
            // wrong handler and fails on its flag.
            EXPECT_TRUE(c.unsafe) << c.what;
        } catch (const FormatError&) {
            EXPECT_FALSE(c.unsafe) << c.what;
        }
    }
}
