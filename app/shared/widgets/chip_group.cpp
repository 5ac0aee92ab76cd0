/*
 * Keeps a set of chips and the list of chosen values in step, with one or several chosen at a
 * time. A toggled chip reaches onToggled, which updates m_selected and emits selectionChanged;
 * setSelectedValues goes from the list to the chips. Chips changed by the group itself are
 * silenced, so one change gives one signal.
 */
#include "shared/widgets/chip_group.h"

#include "shared/widgets/filter_chip.h"
#include "shared/widgets/wrap_layout.h"

#include <QSignalBlocker>

#include <utility>

namespace zelmo {

ChipGroup::ChipGroup(bool multiple, QWidget* parent) : QWidget(parent), m_multiple(multiple) {
    new WrapLayout(8, this);
}

FilterChip* ChipGroup::addChip(const QString& label, const QString& value) {
    auto* chip = new FilterChip(label, this);
    layout()->addWidget(chip);
    m_chips.append({value, chip});
    connect(chip, &FilterChip::toggled, this, [this, value](bool checked) { onToggled(value, checked); });
    return chip;
}

FilterChip* ChipGroup::chip(const QString& value) const {
    for (const auto& [chipValue, chip] : m_chips) {
        if (chipValue == value) {
            return chip;
        }
    }
    return nullptr;
}

void ChipGroup::onToggled(const QString& value, bool checked) {
    if (checked && !m_multiple) {
        for (const QString& other : std::as_const(m_selected)) {
            // Without the blocker, unchecking would re-enter onToggled and change m_selected
            // during this loop.
            const QSignalBlocker quiet(chip(other));
            chip(other)->setChecked(false);
        }
        m_selected.clear();
    }
    if (checked) {
        m_selected.append(value);
    } else {
        // Unchecking the chosen chip leaves nothing selected, also when only one may be chosen.
        m_selected.removeAll(value);
    }
    emit selectionChanged(m_selected);
}

void ChipGroup::setSelectedValues(const QStringList& values) {
    m_selected.clear();
    for (const QString& value : values) {
        // Skips unknown and repeated values and, in single mode, all after the first match: with
        // chips a and b, the values x, b, a give b.
        if (chip(value) && !m_selected.contains(value) && (m_multiple || m_selected.isEmpty())) {
            m_selected.append(value);
        }
    }
    for (const auto& [value, chip] : m_chips) {
        const QSignalBlocker quiet(chip);
        chip->setChecked(m_selected.contains(value));
    }
    // Emitted even when nothing changed, so a listener must not answer by calling this method
    // again.
    emit selectionChanged(m_selected);
}

}  // namespace zelmo
