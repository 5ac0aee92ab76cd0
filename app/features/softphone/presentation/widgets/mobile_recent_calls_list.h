#pragma once

#include "features/calls/domain/call_log.h"

#include "state/async_value.h"
#include "state/provider_subscription.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QStackedLayout;
class QVBoxLayout;

namespace zelmo {

namespace state {
class ProviderContainer;
}
class PlainLabel;

// The recent calls of the phone-style calling home: a spinner while they load, "Call history is
// unavailable." after a failure, a centred text when none is left to show, else one tappable row per
// call (direction or missed icon, name, kind and number, age) above room for the dial-pad button.
class MobileRecentCallsList : public QWidget {
    Q_OBJECT
public:
    using TapHandler = std::function<void(const CallLog&)>;

    MobileRecentCallsList(state::ProviderContainer& container, TapHandler onTap, QWidget* parent = nullptr);
    ~MobileRecentCallsList() override;

    // Only the missed calls among the loaded ones.
    void setMissedOnly(bool missedOnly);

    // An inbound call that nobody took: no answer, busy, cancelled, failed or rejected. Voicemail and
    // completed calls were dealt with, and outbound calls are never missed.
    static bool isMissed(const CallLog& call);
    // "Incoming" or "Outgoing" for a completed call, else the status's label; then the number.
    static QString subtitle(const CallLog& call);

    PlainLabel* message() const { return m_message; }
    const QList<QAbstractButton*>& rows() const { return m_rows; }

private:
    void render();
    QAbstractButton* makeRow(const CallLog& call);

    state::ProviderContainer& m_container;
    TapHandler m_onTap;
    bool m_missedOnly = false;
    state::AsyncValue<std::vector<CallLog>> m_calls;
    QStackedLayout* m_pages;
    QWidget* m_loading;
    PlainLabel* m_message;
    QWidget* m_listPage;
    QVBoxLayout* m_list;
    QList<QAbstractButton*> m_rows;
    state::ProviderSubscription m_subscription;
};

}  // namespace zelmo
