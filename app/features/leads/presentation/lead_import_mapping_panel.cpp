/*
 * Offers the sheet's columns as one drop-down per lead field and one chip per column. The
 * drop-downs are built once and refilled for each sheet, while the chips are made anew. User
 * changes leave as fieldMapped and extraToggled and are not stored here; showMapping puts a
 * mapping into the controls with their signals blocked. Call setHeaders before showMapping, which
 * can only select among columns already offered.
 */
#include "features/leads/presentation/lead_import_mapping_panel.h"

#include "features/leads/presentation/lead_import_field.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/filter_chip.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"
#include "shared/widgets/wrap_layout.h"

#include <QGridLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zelmo {

namespace {

PlainLabel* overline(const QString& text, QWidget* parent) {
    auto* label = new PlainLabel(text, parent);
    label->setFont(Typography::overline());
    Typography::setMuted(label);
    return label;
}

}  // namespace

LeadImportMappingPanel::LeadImportMappingPanel(QWidget* parent) : QWidget(parent), m_extras(new QWidget(this)) {
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(overline(QStringLiteral("TYPED FIELDS"), this));

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(12);
    fields->setVerticalSpacing(6);
    fields->setColumnStretch(1, 1);
    int row = 0;
    for (const LeadField& field : LeadField::all()) {
        auto* label = new PlainLabel(field.required ? field.label + QStringLiteral(" *") : field.label, this);
        label->setFont(field.required ? Typography::strong() : Typography::body());
        auto* dropdown = new AppDropdown({}, this);
        fields->addWidget(label, row, 0);
        fields->addWidget(dropdown, row, 1);
        ++row;
        // The key is kept beside its drop-down, so later lookups do not depend on the field's
        // position.
        m_dropdowns.append({field.key, dropdown});
        // The handler owns a copy of the key. Item values are column indexes, with -1 for skip, so
        // toInt() needs no special case.
        connect(dropdown, &AppDropdown::valueChanged, this,
                [this, key = field.key](const QVariant& value) { emit fieldMapped(key, value.toInt()); });
    }
    column->addLayout(fields);
    column->addSpacing(8);

    column->addWidget(overline(QStringLiteral("KEEP AS EXTRA DATA"), this));
    auto* note = new PlainLabel(
        QStringLiteral("Stored with the lead and shown on its detail. Nothing is lost by leaving a column here."), this);
    note->setWordWrap(true);
    note->setFont(Typography::caption());
    Typography::setMuted(note);
    column->addWidget(note);
    // The layout gets m_extras as its parent; setHeaders reaches it again through
    // m_extras->layout().
    new WrapLayout(6, m_extras);
    column->addWidget(m_extras);
    column->addStretch(1);
}

void LeadImportMappingPanel::setHeaders(const QStringList& headers) {
    for (const auto& [key, dropdown] : std::as_const(m_dropdowns)) {
        // Without the blocker, a value change while the list is emptied and refilled would go out
        // as a choice by the user.
        const QSignalBlocker quiet(dropdown);
        dropdown->clear();
        dropdown->addItem(QStringLiteral("-- skip --"), -1);
        // The item's value is the column index and not the header, so two columns with the same
        // header stay separate choices.
        for (int i = 0; i < int(headers.size()); ++i) {
            dropdown->addItem(headers[i], i);
        }
    }
    // Deleting a chip takes it out of the layout and ends its connection, so no handler with an
    // old column index remains.
    qDeleteAll(m_extraChips);
    m_extraChips.clear();
    for (int i = 0; i < int(headers.size()); ++i) {
        auto* chip = new FilterChip(headers[i], m_extras);
        m_extras->layout()->addWidget(chip);
        m_extraChips.append(chip);
        // The captured i is both the sheet column and the chip's place in m_extraChips, which
        // showMapping and extraChip() rely on.
        connect(chip, &FilterChip::toggled, this, [this, i](bool checked) { emit extraToggled(i, checked); });
    }
}

void LeadImportMappingPanel::showMapping(const LeadImportMapping& mapping) {
    for (const auto& [key, dropdown] : std::as_const(m_dropdowns)) {
        const QSignalBlocker quiet(dropdown);
        // An unmapped field yields -1, the value of the "-- skip --" item.
        dropdown->setCurrentValue(mapping.column(key));
    }
    for (int i = 0; i < int(m_extraChips.size()); ++i) {
        const QSignalBlocker quiet(m_extraChips[i]);
        m_extraChips[i]->setChecked(mapping.isExtra(i));
    }
}

AppDropdown* LeadImportMappingPanel::fieldDropdown(const QString& fieldKey) const {
    for (const auto& [key, dropdown] : m_dropdowns) {
        if (key == fieldKey) {
            return dropdown;
        }
    }
    return nullptr;
}

}  // namespace zelmo
