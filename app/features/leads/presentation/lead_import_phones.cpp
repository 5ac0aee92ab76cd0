/*
 * Turns one column of a sheet into E.164 numbers, one slot per row, and counts the usable ones.
 * check() makes all the slots first, lets LeadImportWorker run checkRows over slices, and returns
 * the result as const after they finish. ofCell holds the rule for a single cell.
 */
#include "features/leads/presentation/lead_import_phones.h"

#include "core/utils/phone/phone.h"
#include "features/leads/presentation/lead_import_worker.h"

#include <atomic>

namespace zelmo {

namespace {

// Checks rows [begin, end) into the slots already made for them; the number of usable ones.
qsizetype checkRows(const SheetData& sheet, int column, std::vector<std::optional<QString>>& e164, qsizetype begin,
                    qsizetype end) {
    // Counting locally means the shared atomic is touched once per slice and not once per row.
    qsizetype usable = 0;
    for (qsizetype row = begin; row < end; ++row) {
        e164[size_t(row)] = LeadImportPhones::ofCell(sheet.rows[row], column);
        usable += e164[size_t(row)].has_value() ? 1 : 0;
    }
    return usable;
}

}  // namespace

std::optional<QString> LeadImportPhones::ofCell(const QStringList& row, int column) {
    if (column < 0 || column >= row.size()) {
        return std::nullopt;
    }
    const QString cell = row[column].trimmed();
    if (cell.isEmpty()) {
        return std::nullopt;
    }
    return Phone::toE164(cell);
}

QCoro::Task<std::shared_ptr<const LeadImportPhones>> LeadImportPhones::check(std::shared_ptr<const SheetData> sheet,
                                                                            int column) {
    auto phones = std::make_shared<LeadImportPhones>();
    phones->column = column;
    phones->e164.resize(size_t(sheet->rows.size()));
    // For an unmapped column the slots stay empty and usable stays 0, so unusable() equals the row
    // count.
    if (column >= 0) {
        auto usable = std::make_shared<std::atomic<qsizetype>>(0);
        // The shared pointers are captured by value, so the sheet, the slots and the counter live
        // as long as the work does.
        QCoro::Task<> checking =
            LeadImportWorker::forSlices(sheet->rows.size(), [sheet, phones, column, usable](qsizetype begin, qsizetype end) {
                *usable += checkRows(*sheet, column, phones->e164, begin, end);
            });
        co_await std::move(checking);
        phones->usable = *usable;
    }
    co_return std::shared_ptr<const LeadImportPhones>(std::move(phones));
}

}  // namespace zelmo
