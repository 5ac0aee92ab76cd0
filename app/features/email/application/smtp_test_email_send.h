#pragma once

#include "features/auth/application/session_job.h"

#include <QCoroTask>
#include <QString>

namespace zelmo {

// A test e-mail sent through the outgoing-mail settings, as a job of the session: the send, then the
// settings (their last test) and the delivery log read again, whether it went out or not, since the
// attempt is in the log either way.
class SmtpTestEmailSend final : public SessionJobOf<void> {
public:
    SmtpTestEmailSend(state::ProviderContainer& container, ActionReporter reporter, QString recipient);

private:
    QCoro::Task<> run() override;
    void reread() override;

    QString m_recipient;
};

}  // namespace zelmo
