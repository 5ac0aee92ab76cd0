#include "features/auth/application/session_controller.h"

#include "core/push/push_notification_service.h"
#include "features/auth/application/session_operations.h"
#include "shared/providers/signed_out_answers.h"

#include <QMetaObject>

#include <exception>

namespace zelmo {
namespace {

const QString kProfileUnreadable = QStringLiteral("Could not load your profile. Sign in again.");
const QString kAccountGone = QStringLiteral("Your account is no longer available.");
const QString kAccountDeactivated = QStringLiteral("This account has been deactivated. Contact a super admin.");
const QString kDeactivatedMeanwhile = QStringLiteral("This account has been deactivated.");
const QString kSessionEnded = QStringLiteral("Your session has ended. Sign in again.");

// Runs `task` to its end without anyone waiting for it; its failure is dropped.
QCoro::Task<> detachIgnoringFailure(QCoro::Task<> task) {
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

}  // namespace

SessionState SessionController::build(state::Ref& ref) {
    const std::shared_ptr<AuthRepository> auth = ref.watch(authRepositoryProvider);
    m_authSubscription = auth->onAuthStateChange([this](const supabase::AuthState& event) {
        QMetaObject::invokeMethod(&m_eventContext, [this, event] { onAuthEvent(event); }, Qt::QueuedConnection);
    });
    const QMetaObject::Connection answers =
        QObject::connect(ref.watch(signedOutAnswersProvider), &SignedOutAnswers::received, &m_eventContext,
                         [this] { onSignedOutAnswer(); }, Qt::QueuedConnection);
    ref.onDispose([this, answers] {
        m_authSubscription.cancel();
        QObject::disconnect(answers);
        stopWatchingProfile();
    });
    return SessionState::restoring();
}

void SessionController::onAuthEvent(const supabase::AuthState& event) {
    if (!isMounted()) {
        return;
    }
    switch (event.event) {
    case supabase::AuthChangeEvent::InitialSession:
    case supabase::AuthChangeEvent::SignedIn:
    case supabase::AuthChangeEvent::UserUpdated:
        if (!event.session) {
            setState(SessionState::signedOut());
        } else {
            // A user update (such as a password change) of the session on screen keeps the presence
            // the user has: only a sign-in or a restore marks them available.
            const std::optional<Profile> shown = state().profile();
            const bool keepPresence = event.event == supabase::AuthChangeEvent::UserUpdated && shown &&
                                      shown->id() == event.session->userId();
            detachIgnoringFailure(adoptSession(event.session->userId(), keepPresence));
        }
        break;
    case supabase::AuthChangeEvent::SignedOut:
        // A sign-out of this window has shown the sign-in page already (a forced one keeps its message);
        // one that finds the session still active was not asked for here: the client dropped a session
        // the backend refused.
        if (state().isActive()) {
            showSignedOut(kSessionEnded);
        } else if (!state().isSignedOut()) {
            setState(SessionState::signedOut());
        }
        break;
    case supabase::AuthChangeEvent::PasswordRecovery:
    case supabase::AuthChangeEvent::TokenRefreshed:
    case supabase::AuthChangeEvent::UserDeleted:
    case supabase::AuthChangeEvent::MfaChallengeVerified:
        break;
    }
}

int SessionController::showSignedOut(std::optional<QString> message) {
    const int generation = ++m_generation;
    stopWatchingProfile();
    setState(SessionState::signedOut(std::move(message)));
    return generation;
}

void SessionController::onSignedOutAnswer() {
    if (isMounted() && state().isActive()) {
        detachIgnoringFailure(forceSignOut(kSessionEnded));
    }
}

QCoro::Task<> SessionController::adoptSession(QString userId, bool keepPresence) {
    const auto alive = keepAlive();
    const int generation = ++m_generation;
    if (!state().isActive()) {  // an active session stays on screen while its profile reloads
        setState(SessionState::restoring());
    }
    const std::shared_ptr<AuthRepository> auth = repository();
    std::optional<Profile> profile;
    bool loaded = true;
    try {
        profile = co_await auth->loadProfile(userId);
    } catch (...) {
        loaded = false;
    }
    if (!isMounted() || m_generation != generation) {
        co_return;  // a newer adoption or a sign-out came in between
    }
    if (!loaded) {
        co_await forceSignOut(kProfileUnreadable);
    } else if (!profile) {
        co_await forceSignOut(kAccountGone);
    } else if (!profile->isActive()) {
        co_await forceSignOut(kAccountDeactivated);
    } else if (keepPresence) {
        // The presence shown may be one whose write is still under way: it stays.
        const std::optional<Profile> shown = state().profile();
        setState(SessionState::active(shown ? profile->copyWith(shown->presence()) : *profile));
        watchProfile(userId);
    } else {
        // The row still holds the presence of the last session, and the write below may land before
        // the profile channel has joined, so its change would never be seen: show what is being set.
        const AgentPresence stored = profile->presence();
        setState(SessionState::active(profile->copyWith(AgentPresence::available)));
        watchProfile(userId);
        detachIgnoringFailure(writePresence(AgentPresence::available, stored));
    }
}

QCoro::Task<> SessionController::forceSignOut(QString message) {
    const auto alive = keepAlive();
    showSignedOut(message);
    const std::shared_ptr<AuthRepository> auth = repository();
    try {
        co_await auth->signOut();
    } catch (...) {
        // The state is signed out already; the signed-out event that may follow keeps the message.
    }
}

QCoro::Task<> SessionController::signIn(QString email, QString password) {
    const auto alive = keepAlive();
    setState(SessionState::restoring());
    const std::shared_ptr<AuthRepository> auth = repository();
    std::exception_ptr failure;
    try {
        co_await auth->signIn(email, password);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        setState(SessionState::signedOut());
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> SessionController::signOut() {
    const auto alive = keepAlive();
    // The session's running actions finish first, or are stopped, while its credentials still hold and
    // its window still shows what they report.
    const bool wasSignedOut = state().isSignedOut();
    const std::shared_ptr<SessionOperations> operations = ref().read(sessionOperationsProvider);
    const QString stopped = co_await operations->settle();
    if (!isMounted() || (!wasSignedOut && state().isSignedOut())) {
        co_return;  // the session ended otherwise meanwhile
    }
    const int generation = showSignedOut(stopped.isEmpty() ? std::nullopt : std::optional(stopped));  // drops an adoption still loading
    const std::shared_ptr<AuthRepository> auth = repository();
    try {
        co_await auth->setPresence(AgentPresence::offline);  // the backend session is still valid here
    } catch (...) {
    }
    // The sign-in page shows at once while these calls run on: a session begun meanwhile is not this
    // sign-out's to end.
    if (!isMounted() || m_generation != generation) {
        co_return;
    }
    co_await PushNotificationService::instance().deactivateCurrentToken();
    if (!isMounted() || m_generation != generation) {
        co_return;
    }
    try {
        co_await auth->signOut();
    } catch (...) {
    }
}

QCoro::Task<> SessionController::setPresence(AgentPresence presence) {
    const auto alive = keepAlive();
    const std::optional<Profile> current = state().profile();
    if (!current) {
        co_return;
    }
    const AgentPresence previous = current->presence();
    setState(SessionState::active(current->copyWith(presence)));
    co_await writePresence(presence, previous);
}

QCoro::Task<> SessionController::writePresence(AgentPresence presence, AgentPresence previous) {
    const auto alive = keepAlive();
    const int generation = m_generation;
    const std::shared_ptr<AuthRepository> auth = repository();
    std::exception_ptr failure;
    try {
        co_await auth->setPresence(presence);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        co_return;
    }
    // Undo only this write's presence, and only while it is still the one shown: the profile may have
    // been reloaded or the presence changed again meanwhile, and those stay.
    if (isMounted() && m_generation == generation) {
        const std::optional<Profile> now = state().profile();
        if (now && now->presence() == presence) {
            setState(SessionState::active(now->copyWith(previous)));
        }
    }
    std::rethrow_exception(failure);
}

QCoro::Task<> SessionController::refreshProfile() {
    const auto alive = keepAlive();
    const std::shared_ptr<AuthRepository> auth = repository();
    const std::optional<QString> userId = auth->currentUserId();
    if (!userId) {
        co_return;
    }
    const int generation = m_generation;
    const std::optional<Profile> profile = co_await auth->loadProfile(*userId);
    if (!isMounted() || m_generation != generation) {
        co_return;
    }
    if (!profile || !profile->isActive()) {
        co_await forceSignOut(kDeactivatedMeanwhile);
    } else {
        setState(SessionState::active(*profile));
    }
}

void SessionController::applyProfile(const Profile& profile) {
    if (state().isActive()) {
        setState(SessionState::active(profile));
    }
}

void SessionController::watchProfile(const QString& userId) {
    if (m_watchedUserId == userId && m_profileChannel.active()) {
        return;
    }
    stopWatchingProfile();
    m_watchedUserId = userId;
    std::weak_ptr<const state::NotifierBase> self = keepAlive();
    m_profileChannel = repository()->watchOwnProfile(userId, [this, self] {
        if (self.lock() && isMounted()) {
            detachIgnoringFailure(refreshProfile());
        }
    });
}

void SessionController::stopWatchingProfile() {
    m_watchedUserId.reset();
    m_profileChannel.cancel();
}

std::shared_ptr<AuthRepository> SessionController::repository() const {
    return ref().read(authRepositoryProvider);
}

}  // namespace zelmo
