#pragma once

#include "features/calls/domain/call_log.h"
#include "features/softphone/domain/softphone_state.h"
#include "features/softphone/presentation/in_call_view.h"
#include "features/softphone/presentation/phone_dial_pad.h"
#include "features/softphone/presentation/widgets/calling_number_field.h"

#include "state/provider_subscription.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QPushButton;
class QStackedLayout;
class QToolButton;

namespace zelmo {

namespace routing {
class Router;
}
namespace state {
class ProviderContainer;
}
class MobileRecentCallsList;
class PlainLabel;

// The calling page on a phone-width window: "Phone" with the recent calls (all or missed), a strip
// with "Reconnect" while the softphone is not ready, and the round button that raises the dial pad.
// While a call is up the in-call view takes the whole page.
class MobilePhoneHome : public QWidget {
    Q_OBJECT
public:
    enum class MobileCallFilter { all, missed };

    MobilePhoneHome(state::ProviderContainer& container, routing::Router& router, CallingNumberField number,
                    QWidget* parent = nullptr);
    ~MobilePhoneHome() override;

    // Raises the dial-pad sheet; completes when it closes.
    QCoro::Task<> _openDialPad();
    void setFilter(MobileCallFilter filter);

    MobileCallFilter filter() const { return _filter; }
    // The share of the window's height the dial-pad sheet takes.
    static qreal dialPadShare(int windowHeight);
    QWidget* strip() const { return m_strip; }
    PlainLabel* stripText() const { return m_stripText; }
    QPushButton* reconnectButton() const { return m_reconnect; }
    PlainLabel* listMessage() const;
    MobileRecentCallsList* recentCalls() const { return m_recentCalls; }
    QToolButton* dialPadButton() const { return m_dialPadButton; }
    MobileActiveCall* inCallView() const { return m_inCall; }
    MobileDialPadSheet* dialPadSheet() const { return m_sheet; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void present(const SoftphoneState& state);
    void redial(const CallLog& call);

    state::ProviderContainer& m_container;
    routing::Router& m_router;
    CallingNumberField m_number;
    MobileCallFilter _filter = MobileCallFilter::all;
    QStackedLayout* m_pages;
    QWidget* m_home;
    QPushButton* m_all;
    QPushButton* m_missed;
    QWidget* m_strip;
    PlainLabel* m_stripText;
    QPushButton* m_reconnect;
    MobileRecentCallsList* m_recentCalls;
    QToolButton* m_dialPadButton;
    QPointer<MobileActiveCall> m_inCall;
    QPointer<MobileDialPadSheet> m_sheet;
    state::ProviderSubscription m_softphone;
};

}  // namespace zelmo
