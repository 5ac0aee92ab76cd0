/*
 * Turns the session's account requests into calls on the Supabase client: authentication, the
 * "profiles" row, one database function and two edge functions. Calls made directly on the client
 * run inside asAppFailure, including the reading of the returned row, so a badly typed column is
 * reported the same way as a failed request. The password reset calls go through invoke instead,
 * which unwraps the edge function's reply. The two listeners hand back subscriptions, and the
 * caller keeps them for as long as it wants events.
 */
#include "features/auth/data/auth_repository.h"

#include "core/data/function_reply.h"
#include "core/errors/app_failure.h"
#include "core/errors/as_app_failure.h"
#include "core/utils/text/normalised_email.h"

#include "supabase/postgres_change.h"

#include <stdexcept>

namespace zelmo {
namespace {

// JSON bodies are built outside the coroutines: GCC 12 rejects initializer lists inside them.
Json withText(Json object, const char* key, const QString& value) {
    // The object is taken by value, so calls can be nested to add one key after another without
    // changing the caller's copy.
    object[key] = value.toStdString();
    return object;
}

Json textObject(const char* key, const QString& value) {
    return withText(Json::object(), key, value);
}

}  // namespace

QCoro::Task<supabase::Session> AuthRepository::signIn(QString email, QString password) {
    // The arguments are moved into the lambda's captures, since its body goes on using them after
    // this function has returned.
    return asAppFailure([this, email = std::move(email), password = std::move(password)]() -> QCoro::Task<supabase::Session> {
        co_return co_await m_client->auth().signInWithPassword(normalisedEmail(email), password);
    });
}

QCoro::Task<> AuthRepository::signOut() {
    return asAppFailure([this]() -> QCoro::Task<> {
        co_await m_client->auth().signOut();
    });
}

std::optional<QString> AuthRepository::currentUserId() const {
    return m_client->auth().currentUserId();
}

QCoro::Task<std::optional<Profile>> AuthRepository::loadProfile(QString userId) {
    return asAppFailure([this, userId = std::move(userId)]() -> QCoro::Task<std::optional<Profile>> {
        // maybeSingle gives a null row when no profile has the id, which becomes none below; a row
        // that exists but can't be read is a failure, not none.
        const Json row = co_await m_client->from(QStringLiteral("profiles"))
                             .select(QString::fromLatin1(Profile::kSelectColumns))
                             .eq(QStringLiteral("id"), userId)
                             .maybeSingle();
        co_return row.is_null() ? std::nullopt : std::optional<Profile>(Profile::fromMap(row));
    });
}

QCoro::Task<Profile> AuthRepository::updateOwnProfile(QString fullName, QString profileId) {
    return asAppFailure([this, fullName = std::move(fullName), profileId = std::move(profileId)]() -> QCoro::Task<Profile> {
        // The update selects the changed row back, so the caller gets the profile as stored. Here
        // single is used, not maybeSingle: an id that matches no row is a failure, because there
        // is no profile to return.
        const Json row = co_await m_client->from(QStringLiteral("profiles"))
                             .update(textObject("full_name", fullName.trimmed()))
                             .eq(QStringLiteral("id"), profileId)
                             .select(QString::fromLatin1(Profile::kSelectColumns))
                             .single();
        co_return Profile::fromMap(row);
    });
}

QCoro::Task<> AuthRepository::changePassword(QString newPassword) {
    return asAppFailure([this, newPassword = std::move(newPassword)]() -> QCoro::Task<> {
        co_await m_client->auth().updateUser(textObject("password", newPassword));
    });
}

QCoro::Task<> AuthRepository::setPresence(AgentPresence presence) {
    return asAppFailure([this, presence]() -> QCoro::Task<> {
        co_await m_client->rpc(QStringLiteral("set_presence"), textObject("p_presence", presence.wire())).execute();
    });
}

QCoro::Task<QString> AuthRepository::sendPasswordResetCode(QString email) {
    // The address is normalised just as for signIn and confirmPasswordReset, so all three name the
    // account by the same text.
    const Json reply =
        co_await invoke(QStringLiteral("password-reset-request"), textObject("email", normalisedEmail(email)));
    // A reply without a message still gives the user a text, and its wording doesn't reveal
    // whether the account exists.
    if (!reply.contains("message")) {
        co_return QStringLiteral("If that email has an account, a reset code has been sent to it.");
    }
    if (!reply["message"].is_string()) {
        // This check runs outside asAppFailure, so the error is wrapped by hand to keep to the
        // rule that callers see an AppFailure. A "message" that is present but null or a number
        // ends up here as well.
        throw AppFailure::from(std::make_exception_ptr(std::runtime_error("password-reset-request: message is not text")));
    }
    co_return QString::fromStdString(reply["message"].get<std::string>());
}

QCoro::Task<> AuthRepository::confirmPasswordReset(QString code, QString email, QString password) {
    // Builds one object with "email", "code" and "password". The code loses surrounding spaces, as
    // pasted ones often have them; the password goes out unchanged.
    co_await invoke(QStringLiteral("password-reset-confirm"),
                    withText(withText(textObject("email", normalisedEmail(email)), "code", code.trimmed()), "password", password));
}

supabase::Subscription AuthRepository::onAuthStateChange(std::function<void(const supabase::AuthState&)> listener) {
    return m_client->auth().onAuthStateChange(std::move(listener));
}

supabase::Subscription AuthRepository::watchOwnProfile(const QString& userId, std::function<void()> onChange) {
    supabase::PostgresChangesFilter ownRow;
    ownRow.event = supabase::ChangeEvent::All;
    ownRow.schema = QStringLiteral("public");
    ownRow.table = QStringLiteral("profiles");
    ownRow.filter = supabase::PostgresChangesFilter::equals(QStringLiteral("id"), userId);
    auto channel = m_client->channel(QStringLiteral("current-profile-") + userId);
    // The handler is attached before subscribe, so that the channel already knows which row to
    // watch when it joins. The changed row itself is dropped: `onChange` only learns that
    // something changed and has to load the profile again to see it.
    channel->onPostgresChanges(ownRow, [onChange = std::move(onChange)](const supabase::PostgresChange&) { onChange(); });
    channel->subscribe();
    // Captures the client and the channel rather than `this`, so ending the subscription doesn't
    // need the repository, but the client must still exist then.
    return supabase::Subscription([client = m_client, channel] { client->removeChannel(channel); });
}

QCoro::Task<Json> AuthRepository::invoke(QString functionName, Json body) {
    co_return co_await FunctionReply::object(m_client->functions().invoke(functionName, std::move(body)));
}

}  // namespace zelmo
