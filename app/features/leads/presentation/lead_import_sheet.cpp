/*
 * Loads a picked lead list in stages, each awaited before the next begins: read the bytes, parse
 * them into a table, guess a mapping from the headers, then check the guessed phone column.
 * Reading and parsing run on pool threads. The table is held as shared const data, so the check
 * and the finished sheet use the same one.
 */
#include "features/leads/presentation/lead_import_sheet.h"

#include "core/errors/app_failure.h"
#include "core/utils/spreadsheet/spreadsheet_reader.h"
#include "features/leads/presentation/lead_import_worker.h"

#include <QFile>
#include <QFileInfo>

namespace zelmo {

namespace {

AppFailure tooLarge() { return AppFailure(QStringLiteral("That file is larger than 100 MB. Split it into smaller files.")); }

QByteArray readBounded(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw AppFailure(QStringLiteral("That file could not be opened."));
    }
    // The size is checked before reading, and the read is bounded too: the file may grow meanwhile.
    if (file.size() > LeadImportSheet::kMaxBytes) {
        throw tooLarge();
    }
    // Asking for one byte over the limit tells a full file from an overgrown one: 104,857,600
    // bytes pass, while a result of 104,857,601 is refused.
    QByteArray bytes = file.read(LeadImportSheet::kMaxBytes + 1);
    if (bytes.size() > LeadImportSheet::kMaxBytes) {
        throw tooLarge();
    }
    // A failed read can also return an empty array, which load would take for an empty file
    // without this check.
    if (file.error() != QFileDevice::NoError) {
        throw AppFailure(QStringLiteral("That file could not be opened."));
    }
    return bytes;
}

}  // namespace

QCoro::Task<std::optional<LeadImportSheet>> LeadImportSheet::load(QString path) {
    const QString fileName = QFileInfo(path).fileName();
    QCoro::Task<QByteArray> reading = LeadImportWorker::run<QByteArray>([path] { return readBounded(path); });
    const QByteArray bytes = co_await std::move(reading);
    if (bytes.isEmpty()) {
        co_return std::nullopt;
    }
    QCoro::Task<SheetData> parsing =
        LeadImportWorker::run<SheetData>([bytes, fileName] { return SpreadsheetReader::read(bytes, fileName); });
    auto data = std::make_shared<const SheetData>(co_await std::move(parsing));
    // Rows can only be counted after parsing; 200,000 pass and 200,001 are refused, before the
    // phone check is started.
    if (data->rows.size() > kMaxRows) {
        throw AppFailure(QStringLiteral("That file has more than 200,000 rows. Split it into smaller files."));
    }
    LeadImportSheet sheet{fileName, data, LeadImportMapping::guess(data->headers), nullptr};
    QCoro::Task<std::shared_ptr<const LeadImportPhones>> checking = LeadImportPhones::check(data, sheet.guessed.phoneColumn());
    sheet.phones = co_await std::move(checking);
    co_return std::optional<LeadImportSheet>(std::move(sheet));
}

QString LeadImportSheet::batchNameOf(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A final "." with at least one character after it; the name "report." keeps its dot.
    if (dot < 0 || dot == fileName.size() - 1) {
        return fileName;
    }
    return fileName.left(dot);
}

}  // namespace zelmo
