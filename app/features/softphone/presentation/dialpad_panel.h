#pragma once

#include "features/contacts/domain/contact.h"
#include "features/softphone/domain/caller_id_option.h"
#include "features/softphone/domain/softphone_state.h"
#include "features/softphone/presentation/widgets/header_tint.h"

#include "state/provider_container.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace zelmo {

class AppDropdown;
class IconView;
class Spinner;

// The floating dial pad in the dock's place: type, key in or paste a number, see whose it is, pick
// the caller ID to show and call. Its input, caller-ID choice and busy flag live only as long as it is on screen.
// It opens with the focus in its input, where Enter dials.
class DialpadPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 320;

    explicit DialpadPanel(state::ProviderContainer& container, QWidget* parent = nullptr);

    QLineEdit* input() const { return m_input; }
    QAbstractButton* callButton() const { return m_call; }
    // The caller-ID choices, or none when the bar reads "No caller ID assigned".
    AppDropdown* callerIdDropdown() const { return m_callerIds; }
    bool isBusy() const { return m_busy; }

    void pressKey(const QString& key);
    void paste();
    void backspace();
    QCoro::Task<> dial();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString typedNumber() const;
    bool isReady() const { return m_softphone.status() == SoftphoneStatus::registered; }
    void refresh();
    void showCallerIds();

    state::ProviderContainer& m_container;
    SoftphoneState m_softphone;
    QList<CallerIdOption> m_options;
    std::vector<Contact> m_contacts;
    std::optional<QString> m_chosenNumber;
    bool m_busy = false;

    detail::HeaderTint* m_header;
    IconView* m_headerIcon;
    QLabel* m_title;
    QLabel* m_avatar;
    QLabel* m_targetFirst;
    QLabel* m_targetSecond;
    QLineEdit* m_input;
    QAbstractButton* m_call;
    Spinner* m_callSpinner;
    QLabel* m_notReady;
    QVBoxLayout* m_callerIdBar;
    QLabel* m_noCallerId = nullptr;
    AppDropdown* m_callerIds = nullptr;
    state::ProviderSubscription m_softphoneWatch;
    state::ProviderSubscription m_optionsWatch;
    state::ProviderSubscription m_contactsWatch;
};

}  // namespace zelmo
