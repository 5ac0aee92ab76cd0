/*
 * Pairs a combo box with an optional muted caption and trades in values instead of indexes. Items
 * go in as a text with a QVariant, and a user's pick comes out through valueChanged. A value set
 * by code goes the other way, from value to index, and stays silent.
 */
#include "shared/widgets/app_dropdown.h"

#include "shared/widgets/dropdown_combo.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zelmo {

AppDropdown::AppDropdown(const QString& caption, QWidget* parent) : QWidget(parent), m_combo(new DropdownCombo(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    if (!caption.isEmpty()) {
        auto* label = new PlainLabel(caption, this);
        label->setFont(Typography::caption());
        Typography::setMuted(label);
        label->setBuddy(m_combo);
        column->addWidget(label);
    }
    column->addWidget(m_combo);
    // activated fires for the user's picks only, also when the same item is picked again, so a
    // value may be reported twice.
    connect(m_combo, &QComboBox::activated, this, [this](int index) { emit valueChanged(m_combo->itemData(index)); });
}

void AppDropdown::addItem(const QString& text, const QVariant& value) { m_combo->addItem(text, value); }

void AppDropdown::clear() { m_combo->clear(); }

QVariant AppDropdown::currentValue() const { return m_combo->currentData(); }

void AppDropdown::setCurrentValue(const QVariant& value) {
    const QSignalBlocker quiet(m_combo);
    const int index = m_combo->findData(value);
    // findData gives -1 for an unknown value, which qMax turns into 0, the first item.
    m_combo->setCurrentIndex(qMax(0, index));
}

}  // namespace zelmo
