#pragma once

#include "state/provider_container.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QAction;
class QPushButton;

namespace zelmo::routing {
class Router;
}

namespace zelmo {

class BusyButton;
class TextField;

// Asks for the payroll passcode and unlocks payroll with it, then opens "/payroll". The passcode goes
// as typed (at most 12 characters); a refusal shows under the field and leaves the text in place.
class EnterPasscodeCard : public QWidget {
    Q_OBJECT
public:
    EnterPasscodeCard(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    QCoro::Task<> submit();
    void openRecovery();

    TextField* passcodeField() const { return m_passcode; }
    QAction* visibilityToggle() const { return m_toggle; }
    BusyButton* unlockButton() const { return m_unlock; }
    QPushButton* forgotButton() const { return m_forgot; }

private:
    void setBusy(bool busy);
    void showError(std::optional<QString> message);

    state::ProviderContainer& m_container;
    routing::Router& m_router;
    TextField* m_passcode;
    QAction* m_toggle;
    BusyButton* m_unlock;
    QPushButton* m_forgot;
    QPushButton* m_cancel;
    std::optional<QString> m_error;
    bool m_busy = false;
};

}  // namespace zelmo
