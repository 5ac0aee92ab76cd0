/*
 * Builds the form that picks a number's holder and caller-ID name, prefilled from the number's
 * present state. Each dropdown entry carries a user id as its value, and the "Unassigned" entry
 * carries an invalid QVariant. chosenUserId() turns that value back into an optional id, so both
 * ends must agree on what stands for nobody.
 */
#include "features/phone_numbers/presentation/assign_number_dialog.h"

#include "core/utils/phone/phone.h"
#include "core/utils/text/field_limits.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/typography.h"

#include <QComboBox>
#include <QVBoxLayout>

#include <algorithm>

namespace zelmo {

AssignNumberDialog::AssignNumberDialog(const OwnedNumber& number, const std::vector<AssignableUser>& users, QWidget* parent)
    : ActionDialog(QStringLiteral("Assign ") + Phone::format(number.phoneNumber), QStringLiteral("Cancel"),
                   QStringLiteral("Save"), parent),
      m_user(new AppDropdown(QStringLiteral("Assign to"), this)) {
    setFixedWidth(kWidth + 48);
    m_user->addItem(QStringLiteral("Unassigned (voicemail)"), QVariant());
    for (const AssignableUser& user : users) {
        m_user->addItem(user.name + QStringLiteral("  (") + user.role + QLatin1Char(')'), user.id);
    }
    // An empty optional equals no id, so this is also false for an unassigned number; the test
    // below therefore checks for a holder first. With two users and a holder "u7" who is neither,
    // the dropdown gets four entries, "Inactive user" last.
    const bool listed = std::any_of(users.begin(), users.end(),
                                    [&](const AssignableUser& user) { return user.id == number.assignedUserId; });
    if (number.assignedUserId && !listed) {
        m_user->addItem(QStringLiteral("Inactive user"), *number.assignedUserId);
    }
    m_user->combo()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_user->combo()->setMinimumContentsLength(20);
    // Set once all entries are in, so that the holder's id, listed or inactive, has one to match.
    m_user->setCurrentValue(number.assignedUserId ? QVariant(*number.assignedUserId) : QVariant());
    body()->addWidget(m_user);

    TextField::Options options;
    options.label = QStringLiteral("Caller ID name");
    m_callerId = new TextField(std::move(options), this);
    m_callerId->setMaxLength(FieldLimits::shortLabel);
    m_callerId->setText(number.callerIdName.value_or(QString()));
    m_callerId->setHelper(QStringLiteral("Shown to the person you are calling, where the carrier supports it"),
                          AppColors::muted());
    body()->addWidget(m_callerId);

    auto* note = new PlainLabel(
        QStringLiteral("A user can hold one number at a time. Assigning this number releases any number they already had."), this);
    note->setWordWrap(true);
    note->setFont(Typography::caption());
    Typography::setMuted(note);
    body()->addWidget(note);
}

std::optional<QString> AssignNumberDialog::chosenUserId() const {
    // Both an invalid and a null value count as nobody, which matches the QVariant() given to the
    // "Unassigned" entry.
    const QVariant value = m_user->currentValue();
    return value.isValid() && !value.isNull() ? std::optional<QString>(value.toString()) : std::nullopt;
}

}  // namespace zelmo
