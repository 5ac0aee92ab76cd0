#pragma once

#include "xlsx/limits.h"
#include "xlsx/sheet_reader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace zelmo::xlsx {

class Relationships;
class SharedStrings;
class Styles;
class ZipPackage;

// An Office Open XML spreadsheet package (.xlsx, .xlsm) held in memory. Opening reads the workbook,
// its shared strings and its styles; sheets are read on demand through SheetReader. Every failure is
// an XlsxError: FormatError for anything that is not a readable workbook (an old binary .xls
// included), LimitError past a bound of `limits`, UnsafeContentError for DTDs.
class Workbook {
public:
    explicit Workbook(QByteArray bytes, const Limits& limits = {});
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // The sheet whose tab is active when the workbook opens; none when the workbook does not say.
    const std::optional<QString>& defaultSheetName() const { return m_defaultSheet; }
    // Sheet names in workbook order.
    const QStringList& sheetNames() const { return m_sheetNames; }
    // The rows of the named sheet; none when there is no sheet by that name.
    std::optional<SheetReader> sheet(const QString& name);

private:
    void readWorkbookPart(const QString& part, const Relationships& relationships);

    std::unique_ptr<ZipPackage> m_package;
    std::unique_ptr<SharedStrings> m_strings;
    std::unique_ptr<Styles> m_styles;
    QStringList m_sheetNames;
    QStringList m_sheetParts;  // by sheet position; empty for sheets that hold no cells
    std::optional<QString> m_defaultSheet;
    bool m_system1904 = false;
};

}  // namespace zelmo::xlsx
