/*
 * Marks one voicemail read through the repository as a session job, dropping every failure except
 * OwnerGone.
 */
#include "features/voicemail/application/voicemail_mark_read.h"

#include "core/utils/async/owner_gone.h"
#include "features/voicemail/application/voicemail_providers.h"
#include "features/voicemail/data/voicemail_repository.h"

#include "state/provider_container.h"

#include <memory>

namespace zelmo {

VoicemailMarkRead::VoicemailMarkRead(state::ProviderContainer& container, ActionReporter reporter, QString voicemailId)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Marking the voicemail read")),
      m_voicemailId(std::move(voicemailId)) {}

QCoro::Task<> VoicemailMarkRead::run() {
    // The local shared pointer keeps this repository alive while the coroutine is suspended.
    const std::shared_ptr<VoicemailRepository> repository = container().read(voicemailRepositoryProvider);
    try {
        co_await step(repository->markRead(m_voicemailId));
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
    }
}

}  // namespace zelmo
