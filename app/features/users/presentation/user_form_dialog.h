#pragma once

#include "features/auth/domain/app_role.h"
#include "features/auth/domain/profile.h"
#include "shared/widgets/form_scaffold_dialog.h"

#include <QCoroTask>

#include <optional>

class QToolButton;
class QVBoxLayout;

namespace zelmo {

namespace state {
class ProviderContainer;
}
class AppDropdown;
class AppSwitch;
class RoleExplainer;
class TextField;

// Creates a user account or edits one. A new account gets a generated password, shown for copying
// before it is saved, and (unless turned off) a softphone credential right after it is made; a
// credential that cannot be made then is only a warning, as the account exists.
class UserFormDialog : public FormScaffoldDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 520;

    UserFormDialog(state::ProviderContainer& container, std::optional<Profile> existing, QWidget* parent = nullptr);

    // Opens the dialog over `context`; true after a successful save.
    static QCoro::Task<bool> show(state::ProviderContainer& container, QWidget* context,
                                  std::optional<Profile> existing = std::nullopt);

    TextField* nameField() const { return m_name; }
    TextField* emailField() const { return m_email; }
    TextField* extensionField() const { return m_extension; }
    TextField* passwordField() const { return m_password; }
    QToolButton* showPasswordButton() const { return m_showPassword; }
    QToolButton* regenerateButton() const { return m_regenerate; }
    QToolButton* copyButton() const { return m_copy; }
    AppDropdown* roleDropdown() const { return m_roleBox; }
    RoleExplainer* roleExplainer() const { return m_explainer; }
    AppSwitch* provisionSwitch() const { return m_provisionNow; }
    AppSwitch* activeSwitch() const { return m_active; }

private:
    void addScrollingField(TextField* field);
    void addPasswordRow();
    void setRole(AppRole role);
    void setPasswordHidden(bool hidden);
    QCoro::Task<> _submit();

    state::ProviderContainer& m_container;
    std::optional<Profile> m_existing;
    bool m_isEdit;
    AppRole m_role;
    TextField* m_name;
    TextField* m_email;
    TextField* m_extension;
    TextField* m_password = nullptr;
    QToolButton* m_showPassword = nullptr;
    QToolButton* m_regenerate = nullptr;
    QToolButton* m_copy = nullptr;
    AppDropdown* m_roleBox;
    QVBoxLayout* m_fields;
    QVBoxLayout* m_explainerSlot;
    RoleExplainer* m_explainer = nullptr;
    AppSwitch* m_provisionNow = nullptr;
    AppSwitch* m_active;
};

}  // namespace zelmo
