#pragma once

#include "features/auth/application/session_job.h"

#include <QString>

namespace zelmo {

// Adds a note to a contact, then reads the contact's timeline again.
class ContactNoteAdd final : public SessionJobOf<void> {
public:
    ContactNoteAdd(state::ProviderContainer& container, ActionReporter reporter, QString contactId, QString text);

private:
    QCoro::Task<> run() override;

    QString m_contactId;
    QString m_text;
};

}  // namespace zelmo
