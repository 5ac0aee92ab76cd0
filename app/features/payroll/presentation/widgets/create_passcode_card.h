#pragma once

#include "state/provider_container.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace zelmo::routing {
class Router;
}

namespace zelmo {

class BusyButton;
class GateHeader;
class TextField;

// Creating the first payroll passcode in three steps: choose it (checked here against the passcode
// rules), mail a code to a recovery address, then confirm the code, which saves the passcode. The
// page then shows the enter-passcode card (the passcode now exists).
class CreatePasscodeCard : public QWidget {
    Q_OBJECT
public:
    CreatePasscodeCard(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    int step() const { return m_step; }
    std::optional<QString> error() const;

    void continueFromPasscode();
    QCoro::Task<> sendCode();
    QCoro::Task<> verifyAndSave();
    void useDifferentAddress();

    TextField* passcodeField() const { return m_passcode; }
    TextField* confirmationField() const { return m_confirmation; }
    TextField* emailField() const { return m_email; }
    TextField* codeField() const { return m_code; }

private:
    QWidget* buildChoose();
    QWidget* buildAddress();
    QWidget* buildCode();
    void goTo(int step);
    void showError(std::optional<QString> message);
    void setBusy(bool busy);
    // Runs one backend action; on success moves to `advanceTo`, if given.
    QCoro::Task<> _run(std::function<QCoro::Task<>()> action, std::optional<int> advanceTo);

    state::ProviderContainer& m_container;
    GateHeader* m_header;
    QWidget* m_steps;
    QList<QWidget*> m_pages;
    TextField* m_passcode;
    TextField* m_confirmation;
    TextField* m_email;
    TextField* m_code;
    QLabel* m_codeNote = nullptr;
    BusyButton* m_send = nullptr;
    BusyButton* m_verify = nullptr;
    QLabel* m_error;
    QPushButton* m_continue = nullptr;
    QPushButton* m_differentAddress = nullptr;
    QPushButton* m_cancel;
    int m_step = 0;
    bool m_busy = false;
};

}  // namespace zelmo
