/*
 * Rebuilds a drop-down's entries from the kept value and the choices whenever either is set, so
 * the two can arrive in any order. A pick by the user is stored in m_value first and then
 * announced through `chosen`.
 */
#include "features/booking/presentation/booking_form_choice_field.h"

#include <QComboBox>

namespace zelmo {
namespace {

// The height of the form's text inputs, which the drop-downs stand beside.
constexpr int kControlHeight = 40;

}  // namespace

BookingFormChoiceField::BookingFormChoiceField(QString noneLabel, QWidget* parent)
    : AppDropdown({}, parent), m_noneLabel(std::move(noneLabel)) {
    combo()->setFixedHeight(kControlHeight);
    connect(this, &AppDropdown::valueChanged, this, [this](const QVariant& value) {
        // An invalid QVariant stands for the none entry, which is added without a value.
        m_value = value.isValid() ? std::optional(value.toString()) : std::nullopt;
        emit chosen(m_value);
    });
    rebuild();
}

void BookingFormChoiceField::setChoices(QStringList choices) {
    m_choices = std::move(choices);
    rebuild();
}

void BookingFormChoiceField::setValue(std::optional<QString> value) {
    m_value = std::move(value);
    rebuild();
}

void BookingFormChoiceField::rebuild() {
    clear();
    if (!m_noneLabel.isEmpty()) {
        addItem(m_noneLabel);
    }
    // Choices A and B with a kept C list C, A, B; a kept B is not added twice.
    if (m_value && !m_choices.contains(*m_value)) {
        addItem(*m_value, *m_value);
    }
    for (const QString& choice : std::as_const(m_choices)) {
        addItem(choice, choice);
    }
    setCurrentValue(m_value ? QVariant(*m_value) : QVariant());
}

}  // namespace zelmo
