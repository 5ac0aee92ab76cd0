/*
 * Encodes an export to bytes and hands them to the saver with the extension of their kind. A
 * workbook needs the scratch folder for this, and a failure there throws before the saver is
 * called.
 */
#include "core/utils/export/file_exporter.h"

#include "core/errors/app_failure.h"
#include "core/utils/export/csv_writer.h"
#include "core/utils/export/workbook_writer.h"
#include "platform/file_saver_client.h"

namespace zelmo {

QCoro::Task<QString> FileExporter::save(const QString& name, const CsvWriter& csv) {
    co_return co_await m_saver->saveFile(name, QStringLiteral("csv"), csv.bytes());
}

QCoro::Task<QString> FileExporter::save(const QString& name, const WorkbookWriter& workbook) {
    const QString folder = m_scratch.path();
    if (folder.isEmpty()) {
        throw AppFailure(QStringLiteral("Could not build the workbook."));
    }
    // Encoded before the first suspension, so the caller's workbook is not read after it.
    const QByteArray bytes = workbook.encode(folder);
    co_return co_await m_saver->saveFile(name, QStringLiteral("xlsx"), bytes);
}

}  // namespace zelmo
