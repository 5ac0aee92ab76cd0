#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

namespace zelmo {

// The program's open dialogs, put out of the way while a call rings or is live: a dialog is a window
// of its own above the main window, and a modal one keeps every click and key from the ringing call's
// Accept and Decline and from the live call's controls. Hidden, not closed: each keeps what was typed
// into it, its caller still waits for its answer, and it comes back, in its old stacking order, when
// the call is over.
class DialogsSetAside {
public:
    DialogsSetAside();
    ~DialogsSetAside();
    DialogsSetAside(const DialogsSetAside&) = delete;
    DialogsSetAside& operator=(const DialogsSetAside&) = delete;

    // Hides the visible dialogs, and each one that opens from then on, until restore() or forget():
    // a dialog opened while the call rings (from the dock, a page or a timer) waits for it too.
    void hideOpenDialogs();
    // Keeps hidden the dialogs set aside so far, and lets those that open from now on show: once the
    // call is live, the agent opens what they need during it.
    void letNewDialogsShow();
    // Shows again the dialogs hidden that still exist and were not closed meanwhile.
    void restore();
    // Lets the hidden dialogs go without showing them again.
    void forget();

private:
    class Opening;

    void setAside(QDialog* dialog);
    void stopWatching();

    std::vector<QPointer<QDialog>> m_hidden;
    // Holds the watches on the hidden dialogs' answers, so that none outlives this object.
    QObject m_watches;
    // Watches for dialogs that open while set aside; none otherwise.
    std::unique_ptr<Opening> m_opening;
};

}  // namespace zelmo
