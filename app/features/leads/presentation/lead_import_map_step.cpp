/*
 * Lays out the mapping step as one column: batch name and category, agents, file line, then the
 * mapping panel beside the preview. Data comes in through setCategories and showFile, and a
 * category pick goes out as categoryChosen. The agent picker, mapping panel and preview are only
 * created and placed here; callers reach them through the accessors. No copy of the shown state is
 * kept, so fileLine() and warning() read it back from the widgets.
 */
#include "features/leads/presentation/lead_import_map_step.h"

#include "core/theme/style_role.h"
#include "core/utils/text/field_limits.h"
#include "features/leads/presentation/lead_import_agent_picker.h"
#include "features/leads/presentation/lead_import_mapping_panel.h"
#include "features/leads/presentation/lead_import_preview.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/app_pill.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/typography.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zelmo {

LeadImportMapStep::LeadImportMapStep(QWidget* parent)
    : QWidget(parent),
      m_batchName(new TextField({.label = QStringLiteral("Lead batch name *"),
                                 .hint = QStringLiteral("tam july"),
                                 .leadingIcon = {},
                                 .hidden = false,
                                 .check = [](const QString& text) -> std::optional<QString> {
                                     // Trimming first makes a name of spaces alone count as
                                     // missing.
                                     if (text.trimmed().isEmpty()) {
                                         return QStringLiteral("Give the batch a name, e.g. \"tam july\".");
                                     }
                                     return std::nullopt;
                                 }},
                                this)),
      m_category(new AppDropdown(QStringLiteral("Category"), this)),
      m_agents(new LeadImportAgentPicker(this)),
      m_file(new PlainLabel({}, this)),
      m_fileRow(new QHBoxLayout),
      m_mapping(new LeadImportMappingPanel(this)),
      m_preview(new LeadImportPreview(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(14);

    auto* names = new QHBoxLayout;
    names->setSpacing(12);
    m_batchName->setMaxLength(FieldLimits::name);
    names->addWidget(m_batchName, 1, Qt::AlignTop);
    m_category->setFixedWidth(kCategoryWidth);
    names->addWidget(m_category, 0, Qt::AlignTop);
    column->addLayout(names);
    column->addWidget(m_agents);

    auto* divider = new QFrame(this);
    StyleRoles::apply(divider, StyleRole::Divider);
    column->addWidget(divider);

    m_file->setFont(Typography::strong());
    m_fileRow->setSpacing(10);
    m_fileRow->addWidget(m_file);
    m_fileRow->addStretch(1);
    // The row was created without a parent in the initializer list; adding it here hands its
    // ownership to the column layout.
    column->addLayout(m_fileRow);

    auto* panels = new QHBoxLayout;
    panels->setSpacing(20);
    // The mapping panel has a fixed width, so the stretch of 1 gives the preview the rest of the
    // line.
    panels->addWidget(m_mapping, 0, Qt::AlignTop);
    panels->addWidget(m_preview, 1, Qt::AlignTop);
    column->addLayout(panels);
    column->addStretch(1);

    // "No category" is added without an id, so its invalid value is reported as nullopt and not as
    // an empty id.
    connect(m_category, &AppDropdown::valueChanged, this, [this](const QVariant& value) {
        emit categoryChosen(value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt);
    });
    setCategories({}, std::nullopt);
}

void LeadImportMapStep::setCategories(const std::vector<LeadCategoryChoice>& categories,
                                      const std::optional<QString>& selected) {
    m_category->clear();
    m_category->addItem(QStringLiteral("No category"));
    for (const LeadCategoryChoice& category : categories) {
        m_category->addItem(category.name, category.id);
    }
    // No selection becomes an invalid QVariant, the same form in which the handler in the
    // constructor reads "No category".
    m_category->setCurrentValue(selected ? QVariant(*selected) : QVariant());
}

void LeadImportMapStep::showFile(const QString& fileName, qsizetype rows, qsizetype columns, qsizetype unusable) {
    m_file->setText(QStringLiteral("%1  --  %2 row(s), %3 column(s)").arg(fileName).arg(rows).arg(columns));
    // Deleting the pill also takes it out of the row. The pointer must be reset at once, because
    // warning() tests it and the next call deletes it again.
    delete m_warning;
    m_warning = nullptr;
    if (unusable > 0) {
        m_warning = new AppPill(QStringLiteral("%1 without a usable phone").arg(unusable), AppColors::warning(),
                                MaterialIcons::icon(u"warning", AppColors::warning()), false, this);
        // Index 1 lies between the file text at 0 and the stretch, so the pill sits right after
        // the text.
        m_fileRow->insertWidget(1, m_warning, 0, Qt::AlignVCenter);
    }
}

QString LeadImportMapStep::fileLine() const { return m_file->text(); }

std::optional<QString> LeadImportMapStep::warning() const {
    return m_warning ? std::optional<QString>(m_warning->label()) : std::nullopt;
}

}  // namespace zelmo
