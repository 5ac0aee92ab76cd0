/*
 * Lets a callback fill a libxlsxwriter workbook, has the library write it to a temporary directory
 * and returns the file's bytes.
 */
#include "xlsxwriter_workbook.h"

#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <stdexcept>

namespace zelmo::xlsx::testing {

QByteArray XlsxWriterWorkbook::build(const std::function<void(lxw_workbook*)>& fill) {
    // This libxlsxwriter writes to files only.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    lxw_workbook* workbook = workbook_new(path.toLocal8Bit().constData());
    if (!workbook) {
        throw std::runtime_error("workbook_new failed");
    }
    fill(workbook);
    // Closing writes the file and frees the workbook, so fill must not close it or keep the
    // pointer. The file can be read only after this.
    if (workbook_close(workbook) != LXW_NO_ERROR) {
        throw std::runtime_error("workbook_close failed");
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read the written workbook");
    }
    return file.readAll();
}

}  // namespace zelmo::xlsx::testing
