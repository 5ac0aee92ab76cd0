#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <vector>

namespace zelmo {

// The program's open dialogs, put out of the way while a call rings: a dialog is a window of its own
// above the main window, and a modal one keeps every click and key from the ringing call's Accept and
// Decline. Hidden, not closed: each keeps what was typed into it, its caller still waits for its
// answer, and it comes back, in its old stacking order, when the call has been answered or declined.
class DialogsSetAside {
public:
    DialogsSetAside() = default;
    DialogsSetAside(const DialogsSetAside&) = delete;
    DialogsSetAside& operator=(const DialogsSetAside&) = delete;

    // Hides the visible dialogs; ones opened meanwhile are hidden by the next call.
    void hideOpenDialogs();
    // Shows again the dialogs hidden that still exist and were not closed meanwhile.
    void restore();
    // Lets the hidden dialogs go without showing them again.
    void forget();

private:
    std::vector<QPointer<QDialog>> m_hidden;
    // Holds the watches on the hidden dialogs' answers, so that none outlives this object.
    QObject m_watches;
};

}  // namespace zelmo
