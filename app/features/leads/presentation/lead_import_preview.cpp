/*
 * Shows the sheet's first rows in a table inside a frame of fixed height. showSheet builds a new
 * table when the sheet or the phone column differs from the one shown, and otherwise returns at
 * once. Phone cells are judged by LeadImportPhones::ofCell, the rule the check of the whole sheet
 * uses too.
 */
#include "features/leads/presentation/lead_import_preview.h"

#include "features/leads/presentation/lead_import_phones.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/tinted_box.h"
#include "shared/widgets/typography.h"

#include <QVBoxLayout>

namespace zelmo {

namespace {

// Wide enough for a check mark and a whole international number.
constexpr int kColumnWidth = 180;

// Wraps the text as a row of one cell, since ofCell takes a row and a column. A blank cell gets
// the error mark as well.
DataCell phoneCell(const QString& text) {
    if (const std::optional<QString> e164 = LeadImportPhones::ofCell({text}, 0)) {
        return DataCell(*e164).withIcon(MaterialIcons::icon(u"check_circle", AppColors::success()));
    }
    return DataCell(text)
        .withIcon(MaterialIcons::icon(u"error_outline", AppColors::danger()))
        .withColor(AppColors::danger());
}

}  // namespace

LeadImportPreview::LeadImportPreview(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* heading = new PlainLabel(QStringLiteral("PREVIEW (FIRST 10 ROWS)"), this);
    heading->setFont(Typography::overline());
    Typography::setMuted(heading);
    column->addWidget(heading);
    auto* box = new TintedBox({.color = palette().color(QPalette::Mid), .fillOpacity = 0, .outlineOpacity = 1, .radius = 8},
                              this);
    box->setFixedHeight(kTableHeight);
    m_frame = new QVBoxLayout(box);
    m_frame->setContentsMargins(1, 1, 1, 1);
    column->addWidget(box);
    column->addStretch(1);
}

void LeadImportPreview::showSheet(std::shared_ptr<const SheetData> data, int phoneColumn) {
    // Sheets are compared by pointer and not by content, so a newly loaded copy is built again.
    // Testing m_table first lets the very first call through.
    if (m_table && m_shown == data && m_phoneColumn == phoneColumn) {
        return;
    }
    m_shown = std::move(data);
    m_phoneColumn = phoneColumn;
    // The reference stays valid because m_shown now shares ownership of the sheet; the sheet must
    // not be null.
    const SheetData& sheet = *m_shown;
    QList<DataColumn> columns;
    for (const QString& header : sheet.headers) {
        columns.append(DataColumn(header));
    }
    // The columns are given to the table when it is made, so other headers need a new table.
    // Deleting the old one also removes it from the frame's layout.
    delete m_table;
    m_table = new DataTable(std::move(columns), this);
    m_table->setMinimumTableWidth(int(sheet.headers.size()) * kColumnWidth);
    QList<DataRow> rows;
    int number = 0;
    for (const QStringList& cells : sheet.preview()) {
        DataRow row{QString::number(number++), {}};
        for (int c = 0; c < int(sheet.headers.size()); ++c) {
            // value() gives empty text where a row is shorter than the headers, so each row gets
            // one cell per header; cells beyond the headers are not shown.
            const QString text = cells.value(c);
            row.cells.append(c == phoneColumn ? phoneCell(text) : DataCell(text));
        }
        rows.append(std::move(row));
    }
    m_table->setRows(std::move(rows));
    m_frame->addWidget(m_table);
}

}  // namespace zelmo
