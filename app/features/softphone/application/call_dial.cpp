/*
 * Awaits the dial as a step of the session job and only then sets the pad's provider to false. The
 * order matters: an exception that leaves the step skips the second line, so the pad stays up.
 */
#include "features/softphone/application/call_dial.h"

#include "features/softphone/application/dialpad_open_notifier.h"
#include "features/softphone/application/softphone_controller.h"

#include "state/provider_container.h"

namespace zelmo {

CallDial::CallDial(state::ProviderContainer& container, ActionReporter reporter, QString number,
                   std::optional<QString> fromNumber)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Placing the call")), m_number(std::move(number)),
      m_fromNumber(std::move(fromNumber)) {}

QCoro::Task<> CallDial::run() {
    co_await step(container().notifier(softphoneControllerProvider).dial(m_number, m_fromNumber));
    container().notifier(dialpadOpenProvider).set(false);
}

}  // namespace zelmo
