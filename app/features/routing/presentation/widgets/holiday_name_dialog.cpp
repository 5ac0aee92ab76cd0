/*
 * Asks for a holiday's name and the number it applies to, and hands both back through name() and
 * phoneNumberId().
 */
#include "features/routing/presentation/widgets/holiday_name_dialog.h"

#include "core/utils/text/field_limits.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/text_field.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace zelmo {
namespace {

TextField::Options nameOptions() {
    TextField::Options options;
    options.label = QStringLiteral("Name");
    options.hint = QStringLiteral("Thanksgiving");
    return options;
}

}  // namespace

HolidayNameDialog::HolidayNameDialog(const std::vector<std::pair<QString, QString>>& numbers, QWidget* parent)
    : ActionDialog(QStringLiteral("Add a holiday"), QStringLiteral("Cancel"), QStringLiteral("Add"), parent),
      m_name(new TextField(nameOptions())),
      m_appliesTo(new AppDropdown(QStringLiteral("Applies to"))) {
    setFixedWidth(kWidth);
    // Added without a value, unlike the numbers below. That missing value is how phoneNumberId
    // recognises the choice.
    m_appliesTo->addItem(QStringLiteral("All numbers"));
    // The pairs hold the id first, while addItem takes the visible text first, so the two swap
    // places here.
    for (const auto& [id, number] : numbers) {
        m_appliesTo->addItem(number, id);
    }
    m_name->setMaxLength(FieldLimits::name);
    body()->addWidget(m_name);
    body()->addWidget(m_appliesTo);
    setFocusProxy(m_name->input());
    m_name->input()->setFocus();
}

QString HolidayNameDialog::name() const {
    return m_name->text().trimmed();
}

// An invalid value, from the "All numbers" entry, becomes nullopt; any number's entry gives back
// its id.
std::optional<QString> HolidayNameDialog::phoneNumberId() const {
    const QVariant value = m_appliesTo->currentValue();
    return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
}

}  // namespace zelmo
