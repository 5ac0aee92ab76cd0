/*
 * Stands in for the auth backend by keeping the user id, profiles and write records in memory.
 * Sign-in and sign-out update the user id and then publish an event to the subscribed listeners,
 * while profile loads and presence writes can be held back on the manual clock until a test
 * advances it.
 */
#include "fake_auth_repository.h"

#include "core/errors/app_failure.h"

namespace zelmo::test {
namespace {

supabase::Session sessionOf(const QString& id) {
    supabase::Session session;
    session.accessToken = QStringLiteral("access");
    session.refreshToken = QStringLiteral("refresh");
    session.user = {{"id", id.toStdString()}};
    return session;
}

}  // namespace

// The email doubles as the user id, so a later profile load finds an entry only if `profiles` is
// keyed by that email. A wrong password throws before the user id changes or an event goes out.
QCoro::Task<supabase::Session> FakeAuthRepository::signIn(QString email, QString typed) {
    if (typed != password) {
        throw AppFailure(QStringLiteral("Incorrect email or password."), QStringLiteral("auth"));
    }
    userId = email;
    publish(supabase::AuthChangeEvent::SignedIn, email);
    co_return sessionOf(email);
}

QCoro::Task<> FakeAuthRepository::signOut() {
    ++signOuts;
    // Cleared before publishing, so a listener that asks for the current user id already gets
    // none.
    userId.reset();
    publish(supabase::AuthChangeEvent::SignedOut);
    co_return;
}

QCoro::Task<std::optional<Profile>> FakeAuthRepository::loadProfile(QString id) {
    if (loadDelay.count() > 0) {
        co_await m_clock.sleep(loadDelay);
    }
    // Looked up after the delay, so edits to `profiles` made meanwhile count. A missing entry
    // throws, while an entry holding nullopt returns normally as "no profile".
    const auto found = profiles.find(id);
    if (found == profiles.end()) {
        throw AppFailure(QStringLiteral("You do not have permission to do that."), QStringLiteral("42501"));
    }
    co_return found->second;
}

QCoro::Task<> FakeAuthRepository::setPresence(AgentPresence presence) {
    // Recorded before the delay and the failure check, so a write that later fails is listed too.
    presenceWrites.append(presence.wire());
    if (presenceDelay.count() > 0) {
        co_await m_clock.sleep(presenceDelay);
    }
    // Read after the sleep, so a test can still decide the outcome while the write is pending.
    if (failPresence) {
        throw AppFailure(QStringLiteral("That record no longer exists."), QStringLiteral("P0002"));
    }
}

supabase::Subscription FakeAuthRepository::onAuthStateChange(std::function<void(const supabase::AuthState&)> listener) {
    return m_events.subscribe(std::move(listener));
}

supabase::Subscription FakeAuthRepository::watchOwnProfile(const QString&, std::function<void()> onChange) {
    ++watchesOpened;
    profileChanged = std::move(onChange);
    // Ending the watch leaves a callable that does nothing, so a later profileRowChanged() is
    // harmless. The lambda holds `this`, so the fake must outlive the subscription.
    return supabase::Subscription([this] { profileChanged = [] {}; });
}

void FakeAuthRepository::publish(supabase::AuthChangeEvent event, const std::optional<QString>& id) {
    m_events.publish({event, id ? std::optional<supabase::Session>(sessionOf(*id)) : std::nullopt});
}

Profile profileOf(const QString& id, bool active, const QString& presence, const QString& name) {
    return Profile::fromMap({{"id", id.toStdString()},
                             {"full_name", name.toStdString()},
                             {"email", "ada@zelmo.local"},
                             {"role", "agent"},
                             {"presence", presence.toStdString()},
                             {"is_active", active}});
}

}  // namespace zelmo::test
