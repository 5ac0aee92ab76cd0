#include "session_fixture.h"

#include "features/contacts/application/contact_picker_provider.h"
#include "features/permissions/domain/navigation.h"
#include "features/softphone/application/due_callbacks_provider.h"
#include "features/voicemail/application/voicemail_providers.h"
#include "shell/router/route_guard.h"

#include "testing/event_loop.h"

#include <map>
#include <vector>

using namespace zelmo;
using zelmo::test::DeskUser;

namespace {

// A shift at one desk, in the order people sit down at it. Agent Bea has no callbacks at all.
const std::vector<DeskUser> kShift{
    {QStringLiteral("sam@zelmo.local"), AppRole::superAdmin, QStringLiteral("Sam"), 23, 12, true},
    {QStringLiteral("ada@zelmo.local"), AppRole::agent, QStringLiteral("Ada"), 2, 1, true},
    {QStringLiteral("abe@zelmo.local"), AppRole::admin, QStringLiteral("Abe"), 5, 3, true},
    {QStringLiteral("bea@zelmo.local"), AppRole::agent, QStringLiteral("Bea"), 0, 0, false},
    {QStringLiteral("mo@zelmo.local"), AppRole::member, QStringLiteral("Mo"), 0, 0, false},
};

// What lives on from one user to the next, and why it may. Everything else belongs to a session.
const std::map<QString, const char*> kLivesOnBetweenUsers{
    {"supabaseClient", "the backend client: one per process, it signs users in and out"},
    {"authRepository", "the session controller's way to the authentication service; it holds no user data"},
    {"sessionController", "the session itself: it decides when a session begins and ends"},
    {"sessionOperations", "the actions a session has running: a sign-out lets them finish, the next session finds none"},
    {"currentProfile", "the profile of the current session, derived from it at every change"},
    {"currentProfile.select", "who is signed in and their role, derived from the session at every change"},
    {"signedOutAnswers", "where the backend client reports that the backend has ended the session"},
    {"uiClock", "a clock"},
    {"appClock", "a clock"},
    {"preferencesStore", "the platform's preferences file, the same for every user of the machine"},
    {"webRtcClient", "a plug-in client"},
    {"connectivityClient", "a plug-in client"},
    {"fileSaver", "a plug-in client"},
    {"urlLauncher", "a plug-in client"},
    {"audioPlayerFactory", "makes plug-in clients"},
    {"pushService", "the process's push notification service"},
    {"appCloseRequest", "asks the host to close the program"},
    {"assetsFolder", "configuration: where the program's sounds are"},
    {"telephonyServer", "configuration: the telephony hosts"},
    {"themeMode", "the window's theme: a preference of the machine, kept in the preferences file for every user"},
};

// Kept alive within a session, and so the ones that used to carry a user's data to the next.
const QStringList kKeptAlive{"dueCallbacks",   "voicemailStream", "pendingBookingBadge", "unreadSmsBadge",
                             "contactPicker",  "zelmoAgents",     "auditEntries"};

std::map<QString, int> badgesOf(const DeskUser& user) {
    std::map<QString, int> badges;
    if (user.role == AppRole::member) {
        return badges;
    }
    if (user.pendingBookings > 0) {
        badges[QStringLiteral("Booking")] = user.pendingBookings;
    }
    if (user.unreadMessages > 0) {
        badges[QStringLiteral("SMS Center")] = user.unreadMessages;
    }
    return badges;
}

class UserAfterUser : public zelmo::test::SessionFixture {
protected:
    // The texts shown that carry the mark of someone else than the user `ownId`.
    QStringList othersShown(const QString& ownId = {}) const {
        QStringList found;
        for (const QString& text : shownTexts()) {
            for (const DeskUser& other : kShift) {
                if (other.id != ownId && text.contains(other.mark())) {
                    found << text;
                }
            }
        }
        return found;
    }
};

// Each user of a shift in turn opens every page they may and the dashboard's cards: whatever earlier
// users saw is never drawn, counted or cached for them, and what outlives each session is listed.
TEST_F(UserAfterUser, NothingOfOneUserReachesTheNext) {
    for (const DeskUser& user : kShift) {
        SCOPED_TRACE(user.id.toStdString());
        signIn(user);
        EXPECT_TRUE(zelmo::testing::pumpUntil([&] { return sidebarBadges() == badgesOf(user); }));

        for (const NavItem& item : navItemsFor(user.role)) {
            go(item.path());
            EXPECT_EQ(othersShown(user.id), QStringList()) << "on " << item.path().toStdString();
        }
        go(RouteGuard::homeFor(user.role));
        if (user.role != AppRole::member) {
            // The callbacks card shows the user's own callbacks, and nobody else's.
            const QString own = user.mark() + QStringLiteral(" callee");
            EXPECT_EQ(zelmo::testing::pumpUntil([&] { return shownTexts().join(u'\n').contains(own); }, 2000),
                      user.hasCallback);
            EXPECT_EQ(othersShown(user.id), QStringList());
            for (const DueCallback& callback : container->read(dueCallbacksProvider).valueOrNull().value_or(std::vector<DueCallback>())) {
                EXPECT_TRUE(callback.contactName.value_or(QString()).startsWith(user.mark()));
            }
            for (const Voicemail& message : container->read(voicemailStreamProvider).valueOrNull().value_or(std::vector<Voicemail>())) {
                EXPECT_TRUE(message.transcriptionText.value_or(QString()).startsWith(user.mark()));
            }
            for (const Contact& contact : container->read(contactPickerProvider).valueOrNull().value_or(std::vector<Contact>())) {
                EXPECT_TRUE(contact.fullName.startsWith(user.mark()));
            }
        }

        signOut();
        for (const QString& name : container->providerNames(state::Scope::Global)) {
            EXPECT_TRUE(kLivesOnBetweenUsers.contains(name)) << name.toStdString() << " outlives the session without a reason";
        }
        for (const QString& name : kKeptAlive) {
            EXPECT_FALSE(container->providerNames(state::Scope::Session).contains(name)) << name.toStdString();
        }
        EXPECT_EQ(othersShown(), QStringList()) << "the sign-in page shows nobody's data";
    }
}

}  // namespace
