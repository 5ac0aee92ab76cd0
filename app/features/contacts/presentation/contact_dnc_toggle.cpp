/*
 * Turns a click on the do-not-call switch into a stored change. The click arrives as a request;
 * toggle asks for confirmation when switching on, then starts a session job and waits for its
 * result while the switch is disabled. Success and failure are both told in a toast.
 */
#include "features/contacts/presentation/contact_dnc_toggle.h"

#include "core/notifications/action_reporter.h"
#include "core/notifications/app_toast.h"
#include "core/utils/async/while_alive.h"
#include "features/contacts/application/contact_dnc_set.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/shell/confirm_dialog.h"
#include "shared/widgets/switch_row.h"

#include <QVBoxLayout>

namespace zelmo {
namespace {

QString subtitleFor(bool isDnc) {
    return isDnc ? QStringLiteral("Blocked at the API layer, not just the UI")
                 : QStringLiteral("Blocks all calls and messages to every number on this record");
}

}  // namespace

ContactDncToggle::ContactDncToggle(state::ProviderContainer& container, Contact contact, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_contact(std::move(contact)),
      m_row(new SwitchRow(QStringLiteral("Do Not Call"), subtitleFor(m_contact.isDnc), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_row);
    AppSwitch* toggle = m_row->toggle();
    // The click must not move the switch by itself: after a declined question or a failed write it
    // would show a flag that was not stored.
    toggle->setFollowsClicks(false);
    toggle->setChecked(m_contact.isDnc);
    connect(toggle, &AppSwitch::changeRequested, this, [this](bool on) { this->toggle(on); });
}

void ContactDncToggle::setBusy(bool busy) {
    m_busy = busy;
    m_row->toggle()->setEnabled(!busy);
}

QCoro::Task<> ContactDncToggle::toggle(bool on) {
    if (m_busy) {
        co_return;
    }
    if (on) {
        QCoro::Task<bool> asking = ConfirmDialog::confirm(
            QStringLiteral("Mark Do Not Call?"),
            QStringLiteral("Every number on ") + m_contact.displayName() +
                QStringLiteral(" is added to the global Do Not Call list. Calls and messages to them will be refused "
                               "by the server, not merely hidden in the interface."),
            QStringLiteral("Mark DNC"), window());
        const bool confirmed = co_await whileAlive(this, std::move(asking));
        if (!confirmed) {
            co_return;
        }
    }
    setBusy(true);
    try {
        // The job holds the contact: the panel may rebuild, and this switch go, while the write runs.
        const auto job = startSessionJob<ContactDncSet>(m_container, ActionReporter(this), m_contact, on);
        co_await whileAlive(this, job->result());
        AppToast::success(this, on ? QStringLiteral("Marked Do Not Call.") : QStringLiteral("Removed from the DNC list."));
    } catch (const OwnerGone&) {
        // `this` no longer exists here, so neither a toast nor setBusy below may run. Without this
        // branch the catch-all would take the exception and use both.
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
    }
    // Reached after success and failure alike, so a failed write leaves the switch usable for
    // another try. The checked state is left alone.
    setBusy(false);
}

}  // namespace zelmo
