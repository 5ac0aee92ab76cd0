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
// an invite rings (the program's dialogs set aside meanwhile, and on until the call is over) and,
// from 600 pixels wide, the dock or the dial pad at the bottom-right corner. Signed out, the frame
// shows alone.
//
// On a window too narrow for a page and the open panel side by side, the panel takes a column of its
// own at the right edge and the frame is laid out beside it, as in a window that much narrower; the
// collapsed pill rests in the lane the page keeps along its bottom. On wider windows the panel floats
// over the page's corner.
//
// Keys work the call from anywhere in the window (CallKeys): answer, hang up, hold, mute, and one that
// moves the focus to the panel's controls, which also come right after the frame's first control in
// the Tab order.
class SoftphoneOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kEdge = 20;
    // The margin the dock and the dial pad keep around them for their shadow; it hides nothing.
    static constexpr int kShadow = 12;
    // From this window width the open panel floats over the page instead of taking a column.
    static constexpr int kFloatsFrom = 1280;

    SoftphoneOverlay(state::ProviderContainer& container, QWidget* child, QWidget* parent = nullptr);
    ~SoftphoneOverlay() override;

    IncomingCallOverlay* incomingOverlay() const;
    detail::Dock* dock() const;
    DialpadPanel* dialpad() const;
    // Where the dock or the dial pad lies.
    detail::CornerSwitcher* corner() const { return m_corner; }
    // The width of the column the open panel takes at the right edge; 0 while it floats.
    int sideColumn() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void placeCorner();
    void keepColumn();
    void bindCallKeys();
    // Moves the keyboard's focus to the first control of the dock or the dial pad, expanding the dock.
    void focusPanel();
    void placeInTabOrder();
    void keepCallClear();

    state::ProviderContainer& m_container;
    QWidget* m_child;
    detail::CornerSwitcher* m_corner;
    int m_windowWidth = 0;
    bool m_signedIn = false;
    SoftphoneState m_softphone;
    bool m_dialpadOpen = false;
    bool m_callWasLive = false;
    bool m_columnPending = false;
    QPointer<IncomingCallOverlay> m_incoming;
    DialogsSetAside m_dialogsAside;
    QPointer<detail::Dock> m_dock;
    QPointer<DialpadPanel> m_dialpad;
    QPointer<QWidget> m_columnWindow;
    std::vector<state::ProviderSubscription> m_subscriptions;
};

}  // namespace zelmo
