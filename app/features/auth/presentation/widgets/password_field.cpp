/*
 * Adds a show/hide button to a text field and locks that button while the text was filled in by
 * the program. The line edit's echo mode is the only record of whether the text is hidden, and
 * m_holdsStoredSecret is the lock. Whatever changes either one ends in updateToggle(), which
 * brings the button in line with both.
 */
#include "features/auth/presentation/widgets/password_field.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"

#include <QAction>
#include <QLineEdit>

namespace zelmo {

PasswordField::PasswordField(QWidget* parent)
    : TextField({.label = std::nullopt,
                 .hint = QStringLiteral("Password"),
                 .leadingIcon = MaterialIcons::icon(u"lock_outline", AppColors::muted()),
                 .hidden = true,
                 .check = [](const QString& text) -> std::optional<QString> {
                     // Not trimmed: spaces are a valid password.
                     if (text.isEmpty()) {
                         return QStringLiteral("Password is required");
                     }
                     return std::nullopt;
                 }},
                parent),
      m_toggle(new QAction(this)) {
    addTrailingAction(m_toggle);
    input()->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    connect(m_toggle, &QAction::triggered, this, [this] { setPasswordHidden(!isPasswordHidden()); });
    // textEdited comes from the user's edits and not from QLineEdit::setText(), so filling in a
    // password does not release the lock, while the first edit does.
    connect(input(), &QLineEdit::textEdited, this, [this] {
        if (m_holdsStoredSecret) {
            m_holdsStoredSecret = false;
            updateToggle();
        }
    });
    updateToggle();
}

bool PasswordField::isPasswordHidden() const { return input()->echoMode() == QLineEdit::Password; }

void PasswordField::setPasswordHidden(bool hidden) {
    // Only showing is refused; hiding always goes through, which fillRemembered() needs.
    if (!hidden && m_holdsStoredSecret) {
        return;
    }
    input()->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    updateToggle();
}

void PasswordField::fillRemembered(const QString& password) {
    // The flag is set before the last call below, whose updateToggle() reads it to disable the
    // button.
    m_holdsStoredSecret = true;
    setText(password);
    setPasswordHidden(true);
}

void PasswordField::updateToggle() {
    const bool hidden = isPasswordHidden();
    // Icon and tooltip name what a click will do, not the current state.
    m_toggle->setIcon(MaterialIcons::icon(hidden ? u"visibility" : u"visibility_off",
                                         AppColors::muted()));
    m_toggle->setToolTip(hidden ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
    m_toggle->setEnabled(!m_holdsStoredSecret);
}

}  // namespace zelmo
