#pragma once

#include "state/provider_container.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QCheckBox;
class QPushButton;

namespace zelmo::routing {
class Router;
}

namespace zelmo {

class BusyButton;
class LoginBanner;
class PasswordField;
class TextField;

// The page at "/login": e-mail and password sign-in with "Remember Me", the banner of a forced
// sign-out and the way into the password reset. A successful sign-in changes the session; the
// router's guard then leaves the page, so the page itself never navigates.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCardMaxWidth = 430;

    LoginScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    // Checks the form and signs in; failures end as the red banner.
    QCoro::Task<> submit();

    TextField* emailField() const { return m_email; }
    PasswordField* passwordField() const { return m_password; }
    QCheckBox* rememberMe() const { return m_remember; }
    QPushButton* forgotPassword() const { return m_forgot; }
    BusyButton* loginButton() const { return m_login; }
    LoginBanner* sessionBanner() const { return m_sessionBanner; }
    LoginBanner* errorBanner() const { return m_errorBanner; }
    bool isBusy() const { return m_busy; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildCard();
    QWidget* buildTitleBlock();
    QWidget* buildOptionsRow();
    void applyWidth(int windowWidth);
    void setBusy(bool busy);
    void openResetDialog();
    // Fills in the most recent remembered account; every failure is ignored.
    QCoro::Task<> restoreRememberedCredentials();

    state::ProviderContainer& m_container;
    QBoxLayout* m_pageLayout = nullptr;
    QBoxLayout* m_cardLayout = nullptr;
    LoginBanner* m_sessionBanner = nullptr;
    LoginBanner* m_errorBanner = nullptr;
    TextField* m_email = nullptr;
    PasswordField* m_password = nullptr;
    QCheckBox* m_remember = nullptr;
    QPushButton* m_forgot = nullptr;
    BusyButton* m_login = nullptr;
    bool m_busy = false;
    bool m_focused = false;
    state::ProviderSubscription m_session;
};

}  // namespace zelmo
