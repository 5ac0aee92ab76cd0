#pragma once

#include "features/auth/data/auth_repository.h"

#include "base/manual_clock.h"
#include "supabase/event_stream.h"

#include <QStringList>

#include <chrono>
#include <functional>
#include <map>

namespace zelmo::test {

// Plays the backend for the session controller: profiles by user id (a user without an entry makes
// the load fail), optional delays on the ManualClock, and a record of every write.
class FakeAuthRepository : public AuthRepository {
public:
    explicit FakeAuthRepository(ManualClock& clock) : AuthRepository(nullptr), m_clock(clock) {}

    QCoro::Task<supabase::Session> signIn(QString email, QString password) override;
    QCoro::Task<> signOut() override;
    std::optional<QString> currentUserId() const override { return userId; }
    QCoro::Task<std::optional<Profile>> loadProfile(QString id) override;
    QCoro::Task<> setPresence(AgentPresence presence) override;
    supabase::Subscription onAuthStateChange(std::function<void(const supabase::AuthState&)> listener) override;
    supabase::Subscription watchOwnProfile(const QString& id, std::function<void()> onChange) override;

    // Publishes an auth event, with a session of `id` when one is given.
    void publish(supabase::AuthChangeEvent event, const std::optional<QString>& id = std::nullopt);
    // A change of the watched profile row arriving over realtime.
    void profileRowChanged() { profileChanged(); }

    std::map<QString, std::optional<Profile>> profiles;
    std::optional<QString> userId;
    QString password = QStringLiteral("secret");
    std::chrono::milliseconds loadDelay{0};
    std::chrono::milliseconds presenceDelay{0};
    bool failPresence = false;

    QStringList presenceWrites;
    int signOuts = 0;
    int watchesOpened = 0;
    std::function<void()> profileChanged;

private:
    ManualClock& m_clock;
    supabase::EventStream<supabase::AuthState> m_events;
};

// A profile row of the given user.
Profile profileOf(const QString& id, bool active = true, const QString& presence = QStringLiteral("offline"),
                  const QString& name = QStringLiteral("Ada Agent"));

}  // namespace zelmo::test
