#pragma once

#include "features/email/domain/email_log_entry.h"

#include "shared/widgets/list_state_slot.h"
#include "state/provider_subscription.h"

#include <QWidget>

#include <vector>

namespace zelmo {

namespace state {
class ProviderContainer;
}

// The card "Recent deliveries": the last e-mails the backend sent or tried to send, newest first. A
// failed reload keeps the entries under a thin line with Retry.
class EmailLogList : public QWidget {
    Q_OBJECT
public:
    explicit EmailLogList(state::ProviderContainer& container, QWidget* parent = nullptr);

    // The line under an entry's subject: recipient, booking reference, the attempt from the second
    // on, and the error, each only when present, joined by "  -  ".
    static QString detailLine(const EmailLogEntry& entry);

    // What the card holds now: the placeholder, the failure, the empty state or the list.
    QWidget* content() const { return m_entries.content(); }

private:
    QWidget* list(const std::vector<EmailLogEntry>& entries) const;
    QWidget* tile(const EmailLogEntry& entry) const;

    state::ProviderContainer& m_container;
    ListStateSlot<EmailLogEntry> m_entries;
    state::ProviderSubscription m_subscription;
};

}  // namespace zelmo
