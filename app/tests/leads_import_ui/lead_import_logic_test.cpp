/*
 * Checks the import's logic without a dialog, one stage at a time. LeadImportMapping guesses which
 * column feeds which field, LeadImportPhones parses the chosen phone column, and LeadImportRows
 * joins sheet, mapping and phone results into rows. LeadImportSheet::load() runs reading, guess
 * and phone check together on a file from disk. Apart from the mapping and the batch name, the
 * stages are asynchronous and are awaited. The phone results are matched to rows by index, so they
 * must come from the same sheet the rows are built from.
 */
#include "core/errors/app_failure.h"
#include "features/leads/presentation/lead_import_mapping.h"
#include "features/leads/presentation/lead_import_phones.h"
#include "features/leads/presentation/lead_import_rows.h"
#include "features/leads/presentation/lead_import_sheet.h"
#include "testing/await.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelmo {
namespace {

using zelmo::testing::await;

using Stored = std::vector<std::pair<QString, int>>;

std::shared_ptr<const SheetData> sheetOf(QStringList headers, QList<QStringList> rows) {
    // No row numbers are given, so rows built from this sheet have no sheetRow until a test fills
    // them in.
    return std::make_shared<const SheetData>(SheetData{std::move(headers), std::move(rows), {}});
}

TEST(LeadImportMapping, GuessesEachFieldAndKeepsTheRestAsExtraData) {
    const struct {
        const char* what;
        QStringList headers;
        std::vector<int> fields;  // phone, full_name, email, company
        QList<int> extras;
    } cases[] = {
        {"aliases, one column left over", {"Mobile", "Customer", "E-Mail", "Notes"}, {0, 1, 2, -1}, {3}},
        {"no phone-like header", {"Name", "City"}, {-1, 0, -1, -1}, {1}},
        {"an exact name wins over a partial one further left", {"Company Phone", "Phone"}, {1, -1, -1, 0}, {}},
    };
    for (const auto& c : cases) {
        // A field without a column reads -1. In the last case "Phone" matches exactly and takes
        // column 1, which leaves "Company Phone" in column 0 free to match company by part of its
        // name.
        const LeadImportMapping mapping = LeadImportMapping::guess(c.headers);
        const std::vector<int> fields{mapping.phoneColumn(), mapping.column("full_name"), mapping.column("email"),
                                      mapping.column("company")};
        EXPECT_EQ(fields, c.fields) << c.what;
        EXPECT_EQ(mapping.extraColumns(), c.extras) << c.what;
    }
}

TEST(LeadImportMapping, MappingAColumnTakesItOutOfTheExtrasForGood) {
    LeadImportMapping mapping = LeadImportMapping::guess({"Phone", "Notes", "Company name"});
    // The guess takes columns 0 and 2, so "Notes" in column 1 starts as the only extra.
    EXPECT_EQ(mapping.column("company"), 2);
    mapping.setColumn("company", -1);
    EXPECT_EQ(mapping.extraColumns(), QList<int>({1})) << "an unmapped column does not come back by itself";
    // Giving column 1 to a field empties the extras, as column 2 was not returned to them when
    // company was unmapped.
    mapping.setColumn("full_name", 1);
    EXPECT_TRUE(mapping.extraColumns().isEmpty());  // (Qt's list comparison of two empty lists is undefined)
    mapping.setExtra(2, true);
    mapping.setExtra(1, true);
    EXPECT_EQ(mapping.extraColumns(), QList<int>({2, 1})) << "chosen order";
}

// Equal headers used to overwrite each other in the stored mapping and the extra data, and a header
// named like a field replaced that field's entry.
TEST(LeadImportMapping, EqualHeadersGetNumberedNamesInSheetOrder) {
    const QStringList headers{"Phone", "Notes", "Notes", "phone", "Notes"};
    LeadImportMapping mapping = LeadImportMapping::guess(headers);
    ASSERT_EQ(mapping.phoneColumn(), 0);
    mapping.setExtra(1, false);
    mapping.setExtra(1, true);  // chosen last, still the leftmost "Notes"
    ASSERT_EQ(mapping.extraColumns(), QList<int>({2, 3, 4, 1}));

    // Numbers follow the position in the sheet, not the order of choice: the "Notes" columns 1, 2
    // and 4 become "Notes", "Notes (2)" and "Notes (3)". Column 3 keeps the name "phone", because
    // fields do not compete for names here.
    EXPECT_EQ(mapping.extraNames(headers),
              (QList<std::pair<int, QString>>{{1, "Notes"}, {2, "Notes (2)"}, {3, "phone"}, {4, "Notes (3)"}}));
    // The stored mapping holds fields and extras in one list, so the header "phone" must give way
    // to the field and becomes "phone (2)". The four fields come first, then the extras in the
    // order chosen: 2, 3, 4, 1.
    EXPECT_EQ(mapping.stored(headers), (Stored{{"phone", 0},
                                               {"full_name", -1},
                                               {"email", -1},
                                               {"company", -1},
                                               {"Notes (2)", 2},
                                               {"phone (2)", 3},
                                               {"Notes (3)", 4},
                                               {"Notes", 1}}));
}

TEST(LeadImportRows, EachRowCarriesItsTrimmedCellsAndExtraDataInSheetOrder) {
    const auto sheet = sheetOf({"Phone", "Name", "Tag", "Tag", "Email"},
                               {{" (212) 555-0100 ", "Ada", "vip", "", "ada@example.test"},
                                {"", "  ", "x", "y", ""},
                                {"12", "Short"}});
    LeadImportMapping mapping = LeadImportMapping::guess(sheet->headers);
    mapping.setExtra(3, false);
    mapping.setExtra(3, true);
    // The phone check must use the mapping's phone column, since build() takes each row's
    // phoneE164 from its result.
    const auto phones = await(LeadImportPhones::check(sheet, mapping.phoneColumn()));
    const std::vector<LeadImportRow> rows = await(LeadImportRows::build(sheet, mapping, phones));
    ASSERT_EQ(rows.size(), 3u);

    // The phone keeps the text as written, only trimmed, while phoneE164 holds the parsed number.
    EXPECT_EQ(rows[0].phone, QString("(212) 555-0100"));
    EXPECT_EQ(rows[0].phoneE164, QString("+12125550100"));
    EXPECT_EQ(rows[0].fullName, QString("Ada"));
    EXPECT_EQ(rows[0].email, QString("ada@example.test"));
    EXPECT_EQ(rows[0].company, std::nullopt);
    EXPECT_EQ(rows[0].extraData, LeadImportRow::ExtraData({{"Tag", "vip"}})) << "blank cells are left out";

    // Empty and blank cells become no value rather than an empty text.
    EXPECT_EQ(rows[1].phone, std::nullopt);
    EXPECT_EQ(rows[1].fullName, std::nullopt);
    EXPECT_EQ(rows[1].extraData, LeadImportRow::ExtraData({{"Tag", "x"}, {"Tag (2)", "y"}}));

    // A number too short to parse does not drop the row: the text stays and only phoneE164 is
    // missing.
    EXPECT_EQ(rows[2].phone, QString("12"));
    EXPECT_EQ(rows[2].phoneE164, std::nullopt);
    EXPECT_EQ(rows[2].email, std::nullopt) << "a short row";
    EXPECT_EQ(rows[2].sheetRow, std::nullopt);

    // A row keeps the number the file gave it.
    auto numbered = std::make_shared<SheetData>(*sheet);
    // Only the row numbers differ from the sheet checked above, so the same phone results still
    // fit row by row.
    numbered->rowNumbers = {4, 9, 801};
    EXPECT_EQ(await(LeadImportRows::build(numbered, mapping, phones))[2].sheetRow, 801);
}

// The check runs in slices on several threads; every row must be counted once, whatever the split.
TEST(LeadImportPhones, CountsUsableRowsOnceAcrossSlices) {
    for (const int count : {0, 1, 2'001, 9'999, 25'003}) {
        QList<QStringList> rows;
        qsizetype expected = 0;
        for (int i = 0; i < count; ++i) {
            // Rows 0, 3, 6 and so on hold "12", which is no phone number. Of 2,001 rows that makes
            // 667 unusable and 1,334 usable.
            const bool usable = i % 3 != 0;
            // The last four digits repeat after 10,000 rows: rows 1 and 10,001 both hold
            // 2125550001, and each counts as usable.
            rows.append({usable ? QStringLiteral("212555%1").arg(i % 10'000, 4, 10, QLatin1Char('0')) : QStringLiteral("12")});
            expected += usable ? 1 : 0;
        }
        const auto phones = await(LeadImportPhones::check(sheetOf({"Phone"}, rows), 0));
        EXPECT_EQ(phones->usable, expected) << count;
        // There is one entry per row, empty for an unusable phone, so an index into e164 is also a
        // row index. Rows 3 and 4 below check that slices are joined without a shift.
        EXPECT_EQ(qsizetype(phones->e164.size()), qsizetype(count));
        if (count > 4) {
            EXPECT_EQ(phones->e164[4], QString("+12125550004")) << count;
            EXPECT_EQ(phones->e164[3], std::nullopt) << count;
        }
    }
    const auto unmapped = await(LeadImportPhones::check(sheetOf({"Phone"}, {{"2125550100"}, {"2125550101"}}), -1));
    EXPECT_EQ(unmapped->usable, 0);
    EXPECT_EQ(unmapped->unusable(), 2) << "with no phone column every row lacks a phone";
}

TEST(LeadImportSheet, BatchNameIsTheFileNameWithoutItsLastExtension) {
    const struct {
        const char* file;
        const char* name;
    } cases[] = {
        {"tam july.xlsx", "tam july"}, {"leads.2024.csv", "leads.2024"}, {"README", "README"},
        {"ends with dot.", "ends with dot."}, {".csv", ""},
    };
    // Only a dot with something after it starts an extension: "ends with dot." stays whole, while
    // ".csv" leaves an empty name.
    for (const auto& c : cases) {
        EXPECT_EQ(LeadImportSheet::batchNameOf(c.file), QString(c.name)) << c.file;
    }
}

class LeadImportSheetFiles : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = QDir(dir.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Gives the message of the refusal, or "accepted" when load() returns, so a missing refusal
    // shows up as a readable mismatch. An exception of another type passes through and fails the
    // test.
    static QString failureOf(const QString& path) {
        try {
            await(LeadImportSheet::load(path));
        } catch (const AppFailure& failure) {
            return failure.message();
        }
        return QStringLiteral("accepted");
    }

    QTemporaryDir dir;
};

TEST_F(LeadImportSheetFiles, LoadsTheTableTheGuessAndThePhoneCheck) {
    // The header line is not a data row, so two rows remain, and "nope" leaves one usable phone.
    const auto sheet = await(LeadImportSheet::load(write("july.csv", "Mobile,Customer\n2125550100,Ada\nnope,Ben\n")));
    ASSERT_TRUE(sheet.has_value());
    EXPECT_EQ(sheet->fileName, QString("july.csv"));
    EXPECT_EQ(sheet->data->rows.size(), 2);
    EXPECT_EQ(sheet->guessed.phoneColumn(), 0);
    ASSERT_NE(sheet->phones, nullptr);
    EXPECT_EQ(sheet->phones->column, 0);
    EXPECT_EQ(sheet->phones->usable, 1);
    EXPECT_FALSE(await(LeadImportSheet::load(write("empty.csv", {}))).has_value()) << "an empty file is no choice";
}

TEST_F(LeadImportSheetFiles, RefusesFilesPastTheLimits) {
    // Sparse: the size is checked before a byte is read.
    const QString large = write("large.csv", {});
    // One byte over the limit is the smallest size that must be refused.
    QFile(large).resize(LeadImportSheet::kMaxBytes + 1);
    EXPECT_EQ(failureOf(large), QString("That file is larger than 100 MB. Split it into smaller files."));

    const QByteArray header = "Notes\n";
    // At two bytes a row the file is about 400 KB, far below the size limit, so the row count is
    // what refuses it. The header is not counted: 200,001 rows are one too many, and the 200,000
    // below still load.
    EXPECT_EQ(failureOf(write("long.csv", header + QByteArray("x\n").repeated(200'001))),
              QString("That file has more than 200,000 rows. Split it into smaller files."));
    const auto longest = await(LeadImportSheet::load(write("longest.csv", header + QByteArray("x\n").repeated(200'000))));
    ASSERT_TRUE(longest.has_value());
    EXPECT_EQ(longest->data->rows.size(), 200'000);

    EXPECT_EQ(failureOf(write("leads.pdf", "%PDF-1.4")), QString("Unsupported file type. Upload a .xlsx or .csv export."));
    // The name has a supported extension but no file behind it, so the refusal comes from opening
    // it.
    EXPECT_EQ(failureOf(QDir(dir.path()).filePath("gone.csv")), QString("That file could not be opened."));
}

}  // namespace
}  // namespace zelmo
