#pragma once

#include "platform/temporary_folder.h"

#include <QCoroTask>
#include <QString>

namespace zelmo {

class CsvWriter;
class FileSaverClient;
class WorkbookWriter;

// Saves an export into the user's downloads folder through the file saver, under a name and the
// extension of its kind, without a dialog. The saver never replaces a file ("report (1).csv") and
// removes what it wrote when a write fails, so a half-written export never takes the name.
class FileExporter {
public:
    explicit FileExporter(FileSaverClient& saver, TemporaryFolder scratch = TemporaryFolder())
        : m_saver(&saver), m_scratch(std::move(scratch)) {}

    // The saved file's path; throws AppFailure, or the saver's engine::ChannelError.
    QCoro::Task<QString> save(const QString& name, const CsvWriter& csv);
    QCoro::Task<QString> save(const QString& name, const WorkbookWriter& workbook);

private:
    FileSaverClient* m_saver;
    TemporaryFolder m_scratch;  // where the workbook is encoded
};

}  // namespace zelmo
