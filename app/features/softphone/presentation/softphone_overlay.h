#pragma once

#include "features/softphone/domain/softphone_state.h"
#include "features/softphone/presentation/dialogs_set_aside.h"

#include "state/provider_container.h"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace zelmo {

class DialpadPanel;
class IncomingCallOverlay;
namespace detail {
class CornerSwitcher;
class Dock;
}

// Lays the softphone over the signed-in frame: the incoming-call view over the whole window while
// an invite rings (the program's dialogs set aside meanwhile) and, from 600 pixels wide, the dock or the dial pad at the bottom-right corner.
// Signed out, the frame shows alone.
class SoftphoneOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kEdge = 20;
    // The margin the dock and the dial pad keep around them for their shadow; it hides nothing.
    static constexpr int kShadow = 12;

    SoftphoneOverlay(state::ProviderContainer& container, QWidget* child, QWidget* parent = nullptr);
    ~SoftphoneOverlay() override;

    IncomingCallOverlay* incomingOverlay() const;
    detail::Dock* dock() const;
    DialpadPanel* dialpad() const;
    // Where the dock or the dial pad lies.
    detail::CornerSwitcher* corner() const { return m_corner; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void placeCorner();
    void keepCallClear();

    state::ProviderContainer& m_container;
    QWidget* m_child;
    detail::CornerSwitcher* m_corner;
    int m_windowWidth = 0;
    bool m_signedIn = false;
    SoftphoneState m_softphone;
    bool m_dialpadOpen = false;
    QPointer<IncomingCallOverlay> m_incoming;
    DialogsSetAside m_dialogsAside;
    QPointer<detail::Dock> m_dock;
    QPointer<DialpadPanel> m_dialpad;
    std::vector<state::ProviderSubscription> m_subscriptions;
};

}  // namespace zelmo
