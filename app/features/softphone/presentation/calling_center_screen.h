#pragma once

#include "features/softphone/domain/caller_id_option.h"
#include "features/softphone/domain/softphone_state.h"
#include "features/softphone/presentation/phone_calling_home.h"
#include "features/softphone/presentation/widgets/calling_number_field.h"

#include "state/provider_subscription.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLineEdit;
class QStackedLayout;

namespace zelmo {

namespace routing {
class Router;
}
namespace state {
class ProviderContainer;
}
class CallingCallPanel;
class CallingDialerPanel;
class CallingStatusBanner;
class SoftphoneController;

// "/calling": dial by hand, follow the call with its controls, and reach the audio settings. Below 600
// pixels of window width the phone-style home stands in for the panels, on the same number field.
class CallingCenterScreen : public QWidget {
    Q_OBJECT
public:
    CallingCenterScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);
    ~CallingCenterScreen() override;

    // Number operations, shared with the phone-style home.
    void _setNumber(const QString& raw);
    void _appendDigit(const QString& key);
    void _backspace();
    void _paste();
    QCoro::Task<> _dial();
    QCoro::Task<> _showAudioDevices();

    QLineEdit* numberField() const { return m_number; }
    const std::optional<QString>& callerId() const { return _callerId; }
    bool isDialing() const { return _dialing; }
    bool isPhoneLayout() const;
    // The parts of the current layout (none where the other layout is shown).
    CallingDialerPanel* dialer() const { return m_dialer; }
    CallingCallPanel* callPanel() const { return m_callPanel; }
    CallingStatusBanner* banner() const { return m_banner; }
    MobilePhoneHome* phoneHome() const { return m_phoneHome; }
    QWidget* header() const { return m_header; }
    // Lays the panels out as side by side or stacked.
    bool isSideBySide() const { return m_sideBySide; }

private:
    SoftphoneController& controller() const;
    void applyWidth(int windowWidth);
    void layoutPanels(bool sideBySide);
    void present(const SoftphoneState& state);
    void rebuildHeader(const SoftphoneState& state);
    CallingNumberField numberOperations();

    state::ProviderContainer& m_container;
    routing::Router& m_router;
    QLineEdit* m_number;
    std::optional<QString> _callerId;
    bool _dialing = false;
    QList<CallerIdOption> m_options;

    QStackedLayout* m_stack;
    QWidget* m_widePage;
    QWidget* m_headerSlot;
    QWidget* m_header = nullptr;
    QString m_headerKey;
    CallingStatusBanner* m_banner;
    QWidget* m_panels;
    CallingDialerPanel* m_dialer;
    CallingCallPanel* m_callPanel;
    bool m_sideBySide = false;
    bool m_laidOut = false;
    QPointer<MobilePhoneHome> m_phoneHome;
    state::ProviderSubscription m_softphone;
    state::ProviderSubscription m_callerIds;
};

}  // namespace zelmo
