#pragma once

#include "features/auth/domain/agent_presence.h"
#include "features/auth/domain/profile.h"
#include "shared/providers/supabase_client_provider.h"

#include "state/provider.h"
#include "supabase/auth_state.h"
#include "supabase/subscription.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zelmo {

// The only code that talks to the authentication service and to the signed-in user's own profile row.
// Every failure leaves as an AppFailure. Virtual so that the session's logic can be tested with a fake.
class AuthRepository {
public:
    explicit AuthRepository(supabase::SupabaseClient* client) : m_client(client) {}
    virtual ~AuthRepository() = default;
    AuthRepository(const AuthRepository&) = delete;
    AuthRepository& operator=(const AuthRepository&) = delete;

    // The e-mail is sent trimmed and in lower case, the password exactly as typed.
    virtual QCoro::Task<supabase::Session> signIn(QString email, QString password);
    virtual QCoro::Task<> signOut();
    virtual std::optional<QString> currentUserId() const;
    // None when no row has the id.
    virtual QCoro::Task<std::optional<Profile>> loadProfile(QString userId);
    virtual QCoro::Task<Profile> updateOwnProfile(QString fullName, QString profileId);
    virtual QCoro::Task<> changePassword(QString newPassword);
    // Acts on the signed-in user.
    virtual QCoro::Task<> setPresence(AgentPresence presence);
    // The text to show the user.
    virtual QCoro::Task<QString> sendPasswordResetCode(QString email);
    virtual QCoro::Task<> confirmPasswordReset(QString code, QString email, QString password);

    // Authentication events; a new listener gets the latest one first.
    virtual supabase::Subscription onAuthStateChange(std::function<void(const supabase::AuthState&)> listener);
    // Calls `onChange` for every change of the user's own "profiles" row until the subscription ends.
    virtual supabase::Subscription watchOwnProfile(const QString& userId, std::function<void()> onChange);

private:
    // Runs an edge function; an "error" text in its reply, whatever the status, becomes the failure's message.
    QCoro::Task<Json> invoke(QString functionName, Json body);

    supabase::SupabaseClient* m_client;
};

inline const state::Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider{
    "authRepository", [](state::Ref& ref) { return std::make_shared<AuthRepository>(ref.watch(supabaseClientProvider)); }, state::global};

}  // namespace zelmo
