#pragma once

#include "features/contacts/domain/contact_status.h"
#include "features/softphone/domain/active_call.h"
#include "features/softphone/domain/call_disposition.h"
#include "shared/widgets/form_scaffold_dialog.h"

#include "state/provider_subscription.h"

#include <QCoroTask>
#include <QDateTime>

#include <optional>
#include <vector>

class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace zelmo {

class CallingChoiceChip;
class PlainLabel;
namespace state {
class ProviderContainer;
}

// "How did that call go?": the outcome of a finished call, notes, a callback and the contact's new
// status, saved together in one request, or skipped. A click outside does not close it.
class DispositionDialog : public FormScaffoldDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 480;

    DispositionDialog(state::ProviderContainer& container, ActiveCall call, QWidget* parent = nullptr);

    // Opens the dialog over `context`; true after a successful save, false after "Skip" or for a call
    // the server has no log of.
    static QCoro::Task<bool> show(QWidget* context, state::ProviderContainer& container, ActiveCall call);

    // The callback date, then time, pickers; a cancelled picker keeps what was chosen before.
    QCoro::Task<> pickCallback();
    // A do-not-call outcome also chooses the do-not-call status; another outcome chosen after it puts
    // back the status from before.
    void chooseDisposition(const QString& id);
    // None: leave the contact's status as it is.
    void chooseStatus(std::optional<ContactStatus> status);
    void clearCallback() { setCallback(std::nullopt); }
    void setCallback(std::optional<QDateTime> time);

    const std::optional<CallDisposition>& disposition() const { return m_disposition; }
    const std::optional<ContactStatus>& status() const { return m_status; }
    // Whether the call has a contact whose status the dialog may change.
    bool offersContactStatus() const { return m_call.contactName().has_value(); }
    QWidget* statusArea() const { return m_statusArea; }
    const std::optional<QDateTime>& callback() const { return m_callback; }
    QPlainTextEdit* notes() const { return m_notes; }
    QWidget* dncNotice() const { return m_dncNotice; }
    PlainLabel* summaryLine() const { return m_summaryLine; }
    PlainLabel* emptyDispositions() const { return m_empty; }
    QPushButton* callbackButton() const { return m_callbackButton; }
    QToolButton* clearCallbackButton() const { return m_clearCallback; }
    // The disposition chips in the list's order, and "Leave as is" followed by the four statuses.
    const QList<CallingChoiceChip*>& dispositionChips() const { return m_dispositionChips; }
    const QList<CallingChoiceChip*>& statusChips() const { return m_statusChips; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildSummary();
    QWidget* buildStatusChips();
    void showDispositions(const std::vector<CallDisposition>& dispositions);
    void refresh();
    void fitForm();
    bool checkBeforeSave();
    QCoro::Task<> submit();

    state::ProviderContainer& m_container;
    const ActiveCall m_call;
    std::vector<CallDisposition> m_dispositions;
    std::optional<CallDisposition> m_disposition;
    std::optional<ContactStatus> m_status;
    // Whether the status is the one a do-not-call outcome set, and the status chosen before it.
    bool m_statusSetByDnc = false;
    std::optional<ContactStatus> m_statusBeforeDnc;
    std::optional<QDateTime> m_callback;

    QWidget* m_content = nullptr;
    QWidget* m_scroll = nullptr;
    PlainLabel* m_summaryLine = nullptr;
    QWidget* m_chipArea;
    PlainLabel* m_empty;
    QList<CallingChoiceChip*> m_dispositionChips;
    QWidget* m_dncNotice;
    QPlainTextEdit* m_notes;
    QPushButton* m_callbackButton;
    QToolButton* m_clearCallback;
    QList<CallingChoiceChip*> m_statusChips;
    QWidget* m_statusArea;
    state::ProviderSubscription m_dispositionsWatch;
};

}  // namespace zelmo
