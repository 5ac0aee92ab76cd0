#pragma once

#include "features/auth/domain/profile.h"

#include "state/provider_container.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QPushButton;
class QStackedLayout;

namespace zelmo::routing {
class Router;
}

namespace zelmo {

class AccountSummary;
class BusyButton;
class TextField;

// The page at "/profile": the signed-in user's own account (role, presence, extension, softphone
// and number), editing the full name and changing the password. Shows nothing without a profile.
class ProfileScreen : public QWidget {
    Q_OBJECT
public:
    ProfileScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    // Saves the full name; the outcome is a toast.
    QCoro::Task<> save();
    // Asks for a new password and sets it; the outcome is a toast.
    QCoro::Task<> changePassword();

    bool hasContent() const;
    AccountSummary* summary() const { return m_summary; }
    TextField* fullNameField() const { return m_fullName; }
    BusyButton* saveButton() const { return m_save; }
    QPushButton* changePasswordButton() const { return m_changePassword; }

private:
    QWidget* buildPage();
    QWidget* buildEditDetails();
    void showProfile(const std::optional<Profile>& profile);

    state::ProviderContainer& m_container;
    QStackedLayout* m_stack;
    QWidget* m_page = nullptr;
    AccountSummary* m_summary = nullptr;
    TextField* m_fullName = nullptr;
    BusyButton* m_save = nullptr;
    QPushButton* m_changePassword = nullptr;
    bool m_nameFilled = false;
    state::ProviderSubscription m_profile;
};

}  // namespace zelmo
