#pragma once

#include "features/auth/application/session_state.h"
#include "features/auth/data/auth_repository.h"

#include "state/notifier.h"
#include "state/notifier_provider.h"
#include "state/provider.h"
#include "supabase/auth_state.h"
#include "supabase/subscription.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace zelmo {

// Turns the authentication events into the one SessionState: loads and watches the user's own
// profile, forces a sign-out when it is missing, deactivated or unreadable, and marks the user
// available on every sign-in and restore (shown at once: the profile channel may miss that write);
// a user update of the active session reloads the profile and keeps the presence. A session
// ended elsewhere (the backend refusing it, or the client dropping it) signs out with a message. Results that
// arrive after a newer adoption or a sign-out are dropped by the generation counter, so once signed
// out no late completion makes the session active again.
class SessionController : public state::Notifier<SessionState> {
public:
    SessionState build(state::Ref& ref) override;

    // Fails with the AppFailure of the sign-in; the signed-in event then adopts the session.
    QCoro::Task<> signIn(QString email, QString password);
    // Never fails; always leaves the state signed out. The session's running actions get a few seconds
    // to finish first (see SessionOperations); the sign-in page names those stopped.
    QCoro::Task<> signOut();
    // Shows the new presence at once; when the write fails, puts the old presence back and fails.
    QCoro::Task<> setPresence(AgentPresence presence);
    // Reloads the own profile; a load failure reaches the caller.
    QCoro::Task<> refreshProfile();
    // Replaces the active profile (after the user edited it); does nothing unless active.
    void applyProfile(const Profile& profile);

private:
    void onAuthEvent(const supabase::AuthState& event);
    void onSignedOutAnswer();
    // Loads the user's profile and makes the session active; marks the user available unless
    // `keepPresence` (the session on screen is only reloaded).
    QCoro::Task<> adoptSession(QString userId, bool keepPresence);
    QCoro::Task<> forceSignOut(QString message);
    // Shows the sign-in page now: drops adoptions still loading and stops watching the profile.
    // Returns the generation that a sign-out's later steps compare against.
    int showSignedOut(std::optional<QString> message = std::nullopt);
    // Writes the presence already shown; on failure shows `previous` again (see setPresence) and fails.
    QCoro::Task<> writePresence(AgentPresence presence, AgentPresence previous);
    void watchProfile(const QString& userId);
    void stopWatchingProfile();
    std::shared_ptr<AuthRepository> repository() const;

    supabase::Subscription m_authSubscription;
    supabase::Subscription m_profileChannel;
    std::optional<QString> m_watchedUserId;
    int m_generation = 0;
    // Auth events are handled from the event loop, never inside build() or the emitter's call stack;
    // pending ones die with the controller.
    QObject m_eventContext;
};

// Global: it decides when a session begins and ends.
inline const state::NotifierProvider<SessionController> sessionControllerProvider{"sessionController", state::global};

// The signed-in profile, or none unless the session is active. It is identified by the user's id, so
// when another user signs in nothing loaded for the previous one stays on screen while reloading.
// Global as the session is: it always shows the session's current state.
inline const state::Provider<std::optional<Profile>> currentProfileProvider{
    "currentProfile",
    [](state::Ref& ref) {
        std::optional<Profile> profile = ref.watch(sessionControllerProvider).profile();
        ref.identifyAs(profile ? profile->id() : QString());
        return profile;
    },
    state::global};

}  // namespace zelmo
