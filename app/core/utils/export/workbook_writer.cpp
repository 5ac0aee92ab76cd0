/*
 * Collects sheets and rows in memory and passes them to libxlsxwriter in one go. addSheet() cleans
 * each name and makes it unique on arrival, so encode() can use the names as they stand. encode()
 * fills a workbook from the stored rows, lets the library write it to a temporary file and reads
 * that file back; it leaves the stored rows alone, so it can be called again.
 */
#include "core/utils/export/workbook_writer.h"

#include "core/errors/app_failure.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <memory>

namespace zelmo {
namespace {

constexpr qsizetype kMaxSheetName = 31;  // LXW_SHEETNAME_MAX
constexpr qsizetype kMaxCellText = 32767;

// At most `size` UTF-16 units, hence at most as many characters, and never half of a pair.
QString clipped(const QString& text, qsizetype size) {
    QString out = text.left(size);
    // When the cut falls inside a surrogate pair, its high half is left at the end; dropping it
    // gives one unit fewer, 30 instead of 31 for a sheet name.
    if (!out.isEmpty() && out.back().isHighSurrogate()) {
        out.chop(1);
    }
    return out;
}

QString sheetName(const QString& wanted) {
    QString name;
    for (const QChar c : wanted) {
        // Control characters are replaced along with the forbidden ones, one for one, so "Q1/Q2"
        // becomes "Q1_Q2".
        const bool forbidden = QStringLiteral("[]:*?/\\").contains(c) || c.category() == QChar::Other_Control;
        name += forbidden ? QChar(u'_') : c;
    }
    // A leading or trailing apostrophe is refused too.
    while (name.startsWith(u'\'')) {
        name.remove(0, 1);
    }
    // Trimmed before the cut, so that outer blanks do not use up the 31 units. Trailing
    // apostrophes are removed only afterwards, because the cut itself can bring one to the end.
    name = clipped(name.trimmed(), kMaxSheetName);
    while (name.endsWith(u'\'')) {
        name.chop(1);
    }
    return name.trimmed().isEmpty() ? QStringLiteral("Sheet") : name;
}

[[noreturn]] void failed() {
    throw AppFailure(QStringLiteral("Could not build the workbook."));
}

// workbook_close() also frees the workbook, so it has to run when an exception cuts the filling
// short. Its result is dropped here, as another failure is already on its way.
struct WorkbookCloser {
    void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};

}  // namespace

void WorkbookWriter::addSheet(const QString& name) {
    // Cleaned first and made unique second, because different names can clean to the same one:
    // "a/b" and "a?b" both become "a_b".
    m_sheets.push_back(Sheet{uniqueName(sheetName(name)), {}});
}

void WorkbookWriter::addRow(QList<Cell> cells) {
    if (m_sheets.empty()) {
        addSheet(QStringLiteral("Sheet1"));
    }
    m_sheets.back().rows.push_back(std::move(cells));
}

QString WorkbookWriter::uniqueName(const QString& wanted) const {
    const auto taken = [this](const QString& name) {
        // Excel takes names that differ only in case for the same name.
        return std::any_of(m_sheets.begin(), m_sheets.end(),
                           [&name](const Sheet& sheet) { return sheet.name.compare(name, Qt::CaseInsensitive) == 0; });
    };
    QString name = wanted;
    for (int n = 2; taken(name); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        // The suffix takes its room from the wanted name: " (2)" is 4 units long, so at most 27
        // units of the name stay, 31 in all. Starting from `wanted` each time keeps suffixes from
        // piling up.
        name = clipped(wanted, kMaxSheetName - suffix.size()) + suffix;
    }
    return name;
}

QByteArray WorkbookWriter::encode(const QString& folder) const {
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral("workbook-XXXXXX.xlsx")));
    if (!file.open()) {
        failed();
    }
    // Closed so that the library can open the path itself; the QTemporaryFile still owns the file
    // and removes it when encode() ends, by return or by exception.
    file.close();
    const QByteArray path = QFile::encodeName(file.fileName());
    const QByteArray scratch = QFile::encodeName(folder);
    lxw_workbook_options options{};
    // Puts the library's own intermediate files into `folder` too, instead of the system's
    // temporary folder.
    options.tmpdir = const_cast<char*>(scratch.constData());
    lxw_workbook* workbook = workbook_new_opt(path.constData(), &options);
    if (!workbook) {
        failed();
    }
    {
        // Guards only the filling of the sheets. On success it is released, so that the close
        // below happens once and its result can be checked.
        std::unique_ptr<lxw_workbook, WorkbookCloser> closing(workbook);
        // A workbook needs at least one sheet, so an export without rows gets an empty one.
        const std::vector<Sheet> sheets = m_sheets.empty() ? std::vector<Sheet>{Sheet{QStringLiteral("Sheet1"), {}}}
                                                           : m_sheets;
        for (const Sheet& sheet : sheets) {
            lxw_worksheet* worksheet = workbook_add_worksheet(workbook, sheet.name.toUtf8().constData());
            if (!worksheet) {
                failed();
            }
            for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
                const QList<Cell>& row = sheet.rows[r];
                // Checked before the cast below: lxw_col_t has 16 bits, so index 65,536 would wrap
                // to column 0 and overwrite the first cell.
                if (row.size() > LXW_COL_MAX) {
                    failed();
                }
                for (qsizetype c = 0; c < row.size(); ++c) {
                    const auto rowIndex = static_cast<lxw_row_t>(r);
                    const auto column = static_cast<lxw_col_t>(c);
                    // An empty cell matches neither type below, so nothing is written and this
                    // value stands.
                    lxw_error error = LXW_NO_ERROR;
                    if (const auto* text = std::get_if<QString>(&row[c])) {
                        const QByteArray utf8 = clipped(*text, kMaxCellText).toUtf8();
                        error = worksheet_write_string(worksheet, rowIndex, column, utf8.constData(), nullptr);
                    } else if (const auto* number = std::get_if<double>(&row[c])) {
                        error = worksheet_write_number(worksheet, rowIndex, column, *number, nullptr);
                    }
                    if (error != LXW_NO_ERROR) {
                        failed();
                    }
                }
            }
        }
        closing.release();
    }
    // The file is put together and written during the close, so a full disk or an unwritable
    // folder shows up only here.
    if (workbook_close(workbook) != LXW_NO_ERROR) {
        failed();
    }
    QFile written(file.fileName());
    if (!written.open(QIODevice::ReadOnly)) {
        failed();
    }
    const QByteArray bytes = written.readAll();
    // readAll() returns what it could read without signalling an error, so an empty result counts
    // as a failure.
    if (bytes.isEmpty()) {
        failed();
    }
    return bytes;
}

}  // namespace zelmo
