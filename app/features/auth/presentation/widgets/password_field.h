#pragma once

#include "shared/widgets/text_field.h"

class QAction;

namespace zelmo {

// The sign-in page's password field: a padlock, hidden text, and an eye button that shows or hides
// what was typed. A password filled in from the secure store is never shown: the eye button stays
// disabled until the user types in the field.
class PasswordField : public TextField {
    Q_OBJECT
public:
    explicit PasswordField(QWidget* parent = nullptr);

    bool isPasswordHidden() const;
    void setPasswordHidden(bool hidden);
    // Fills in a stored password, hidden and with the eye button disabled.
    void fillRemembered(const QString& password);

    QAction* visibilityToggle() const { return m_toggle; }

private:
    void updateToggle();

    QAction* m_toggle;
    bool m_holdsStoredSecret = false;
};

}  // namespace zelmo
