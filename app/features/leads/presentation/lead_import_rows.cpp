/*
 * Turns every sheet row into a LeadImportRow by the mapping. build() first settles what all rows
 * share: whether the checked phones fit, whether row numbers exist, and the extra columns' names.
 * LeadImportWorker then fills a vector of full size slice by slice, with rowOf reading the cells.
 * Results keep the order of sheet->rows, and a row without a phone still has its entry.
 */
#include "features/leads/presentation/lead_import_rows.h"

#include "features/leads/presentation/lead_import_field.h"
#include "features/leads/presentation/lead_import_worker.h"

namespace zelmo {

namespace {

// The trimmed cell at `column`, or none for an unmapped column, a short row or a blank cell.
std::optional<QString> cellAt(const QStringList& cells, int column) {
    if (column < 0 || column >= cells.size()) {
        return std::nullopt;
    }
    QString text = cells[column].trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(std::move(text));
}

}  // namespace

LeadImportRow LeadImportRows::rowOf(const QStringList& cells, const LeadImportMapping& mapping,
                                    const QList<std::pair<int, QString>>& names) {
    LeadImportRow row;
    // This is the cell as typed, only trimmed; build() adds the E.164 form separately.
    row.phone = cellAt(cells, mapping.phoneColumn());
    row.fullName = cellAt(cells, mapping.column(QStringLiteral("full_name")));
    row.email = cellAt(cells, mapping.column(QStringLiteral("email")));
    row.company = cellAt(cells, mapping.column(QStringLiteral("company")));
    LeadImportRow::ExtraData extra;
    for (const auto& [column, name] : names) {
        // A blank cell leaves no entry, so rows of one sheet can carry different sets of extra
        // data.
        if (std::optional<QString> value = cellAt(cells, column)) {
            extra.emplace_back(name, std::move(*value));
        }
    }
    row.extraData = std::move(extra);
    return row;
}

QCoro::Task<std::vector<LeadImportRow>> LeadImportRows::build(std::shared_ptr<const SheetData> sheet,
                                                              LeadImportMapping mapping,
                                                              std::shared_ptr<const LeadImportPhones> phones) {
    auto rows = std::make_shared<std::vector<LeadImportRow>>(size_t(sheet->rows.size()));
    // The numbers hold for one column only. If column 2 was checked and the mapping now says 3,
    // they are not used and phoneE164 is left unset. The last test keeps two unmapped columns, -1
    // and -1, from counting as a match.
    const bool checked = phones && phones->column == mapping.phoneColumn() && mapping.phoneColumn() >= 0;
    // Row numbers are used only when there is exactly one per row; otherwise sheetRow keeps its
    // default.
    const bool numbered = sheet->rowNumbers.size() == sheet->rows.size();
    // Names depend on the headers and not on the cells, so they are worked out once for all rows.
    const QList<std::pair<int, QString>> names = mapping.extraNames(sheet->headers);
    QCoro::Task<> building = LeadImportWorker::forSlices(
        sheet->rows.size(), [sheet, mapping, phones, checked, numbered, names, rows](qsizetype begin, qsizetype end) {
            for (qsizetype i = begin; i < end; ++i) {
                LeadImportRow& row = (*rows)[size_t(i)];
                row = rowOf(sheet->rows[i], mapping, names);
                if (checked) {
                    // Both lists have one entry per sheet row, so the same index fits both.
                    row.phoneE164 = phones->e164[size_t(i)];
                }
                if (numbered) {
                    row.sheetRow = int(sheet->rowNumbers[i]);
                }
            }
        });
    co_await std::move(building);
    // All slices have finished by now, so the vector can be moved out instead of copied.
    co_return std::move(*rows);
}

}  // namespace zelmo
