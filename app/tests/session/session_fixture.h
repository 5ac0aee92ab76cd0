#pragma once

#include "../auth/fake_auth_repository.h"
#include "fake_transport.h"

#include "features/auth/domain/app_role.h"
#include "main/marlinvox_app.h"
#include "shared/providers/signed_out_answers.h"

#include "base/json.h"
#include "routing/router.h"
#include "base/manual_clock.h"
#include "state/provider_container.h"
#include "supabase/supabase_client.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace zelmo::test {

// Someone at the desk, with what the backend holds for them.
struct DeskUser {
    QString id;
    AppRole role;
    QString name;
    int pendingBookings = 0;
    int unreadMessages = 0;
    bool hasCallback = true;

    // What marks this user's rows wherever they are shown: "<name>'s".
    QString mark() const { return name + QStringLiteral("'s"); }
};

// The application's window as a shared desk has it: the real session controller over a fake
// authentication service, and a fake backend that answers every request with the rows of whoever is
// signed in at that moment (callbacks, voicemail and contacts carry the user's mark; everything else
// is empty) and counts their badges. Clocks are manual.
class SessionFixture : public ::testing::Test {
protected:
    SessionFixture();
    ~SessionFixture() override;

    // Signs `user` in as the login page does, and waits for their home page.
    void signIn(const DeskUser& user);
    // Signs out as the account menu does, and waits for the sign-in page.
    void signOut();

    QString location() const { return app->router().currentLocation().text(); }
    void go(const QString& path);
    // Runs the event loop until nothing is left to do.
    static void settle();
    // Every text the window shows: labels, buttons and fields, and the cells of its lists.
    QStringList shownTexts() const;
    // The badge counts of the sidebar, by entry label.
    std::map<QString, int> sidebarBadges() const;

    ManualClock clock;
    SignedOutAnswers answers;
    std::shared_ptr<FakeAuthRepository> auth;
    std::shared_ptr<supabase::test::FakeTransport> transport;
    std::unique_ptr<supabase::SupabaseClient> client;
    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<MarlinVoxApp> app;
    // Whom the backend answers for.
    std::optional<DeskUser> signedIn;

private:
    supabase::HttpResponse answer(const supabase::HttpRequest& request) const;
    Json rowsOf(const QString& table) const;
};

}  // namespace zelmo::test
