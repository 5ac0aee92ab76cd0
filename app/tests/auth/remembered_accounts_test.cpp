/*
 * Checks how remembered accounts are split between a preferences file, which holds the list, and a
 * secure store, which holds the passwords. The fixture links two messengers so that the secure
 * storage client's calls reach an in-memory map, and the tests compare what the accounts object
 * reports with what that map contains. A manual clock gives each remembered account its own login
 * time.
 */
#include "testing/await.h"
#include "features/auth/data/remembered_accounts.h"

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "platform/preferences_store.h"
#include "platform/secure_storage_client.h"

#include "base/manual_clock.h"

#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;
using namespace zelmo;

namespace {

// Real preferences file in a temporary folder; the secure store is an in-memory map behind the
// secure-storage channel.
class RememberedAccountsTest : public ::testing::Test {
protected:
    // The members are built in declaration order: the folder must exist before the preferences
    // path is formed, and `app` and `clock` before the objects that receive them. The handler is
    // set in the body, once `stored` exists.
    RememberedAccountsTest()
        : preferences(folder.filePath(QStringLiteral("prefs.ini"))), secrets(app), accounts(preferences, secrets, clock) {
        engine::BinaryMessenger::link(app, platform);
        plugin.setMethodCallHandler([this](const engine::MethodCall& call) -> QCoro::Task<QCborValue> {
            const QString key = call.argument(QStringLiteral("key")).toString();
            if (call.method == QLatin1String("write")) {
                stored.insert(key, call.argument(QStringLiteral("value")).toString());
            } else if (call.method == QLatin1String("delete")) {
                stored.remove(key);
            } else if (stored.contains(key)) {
                // Any method other than write and delete counts as a read. An unknown key falls
                // through to the null below, which is also the answer to a write or delete.
                co_return QCborValue(stored.value(key));
            }
            co_return QCborValue(QCborValue::Null);
        });
    }

    // Reloads through the accounts object on each call, so the order compared is the one load()
    // gives.
    QStringList emails() {
        QStringList result;
        for (const RememberedAccount& account : zelmo::testing::await(accounts.load())) {
            result.append(account.email);
        }
        return result;
    }
    void remember(const QString& email, const QString& password = QStringLiteral("pw")) {
        zelmo::testing::await(accounts.remember(email, QStringLiteral("Name"), password, QStringLiteral("Agent")));
        // Moves time on so that no two logins share a timestamp; newest-first order would
        // otherwise be undecided.
        clock.advance(1min);
    }

    QTemporaryDir folder;
    ManualClock clock;
    engine::BinaryMessenger app;
    engine::BinaryMessenger platform;
    engine::MethodChannel plugin{platform, QStringLiteral("zelmo/secure_storage")};
    QHash<QString, QString> stored;
    PreferencesStore preferences;
    SecureStorageClient secrets;
    RememberedAccounts accounts;
};

TEST_F(RememberedAccountsTest, KeepsFiveAccountsNewestFirstOnePerAddressAndOnlyTheirPasswords) {
    remember(QStringLiteral("  Ada@Zelmo.LOCAL "), QStringLiteral(" pass word "));
    EXPECT_EQ(emails(), QStringList({"ada@zelmo.local"}));
    // The address is trimmed and lower-cased for the key, but the password keeps its spaces, since
    // they are part of it.
    EXPECT_EQ(stored.value("remembered_pw_ada@zelmo.local"), " pass word ");

    for (const char* email : {"b@z.l", "c@z.l", "d@z.l", "e@z.l"}) {
        remember(QString::fromLatin1(email));
    }
    remember(QStringLiteral("ADA@zelmo.local"), QStringLiteral("new"));  // replaces, moves to the front
    // Five entries, not six: the differently typed address matched the existing one, which moved
    // from last place to first.
    EXPECT_EQ(emails(), QStringList({"ada@zelmo.local", "e@z.l", "d@z.l", "c@z.l", "b@z.l"}));
    EXPECT_EQ(zelmo::testing::await(accounts.passwordFor(QStringLiteral(" Ada@zelmo.local"))), QStringLiteral("new"));

    remember(QStringLiteral("f@z.l"));  // a sixth address pushes the oldest out, with its password
    EXPECT_EQ(emails(), QStringList({"f@z.l", "ada@zelmo.local", "e@z.l", "d@z.l", "c@z.l"}));
    EXPECT_EQ(zelmo::testing::await(accounts.passwordFor(QStringLiteral("b@z.l"))), std::nullopt);
    EXPECT_EQ(stored.size(), 5);
}

TEST_F(RememberedAccountsTest, ForgetRemovesTheRecordAndThePassword) {
    remember(QStringLiteral("a@z.l"));
    // Puts a secret in the store with no matching list entry, so forget() is tested on a password
    // alone.
    stored.insert(QStringLiteral("remembered_pw_ghost@z.l"), QStringLiteral("old"));

    zelmo::testing::await(accounts.forget(QStringLiteral("GHOST@z.l ")));  // not in the list: only the secret goes
    EXPECT_EQ(emails(), QStringList({"a@z.l"}));
    EXPECT_FALSE(stored.contains(QStringLiteral("remembered_pw_ghost@z.l")));

    zelmo::testing::await(accounts.forget(QStringLiteral("A@z.l")));
    EXPECT_TRUE(emails().isEmpty());
    EXPECT_EQ(zelmo::testing::await(accounts.passwordFor(QStringLiteral("a@z.l"))), std::nullopt);
}

TEST_F(RememberedAccountsTest, SkipsUnreadableEntriesAndSortsUndatedLast) {
    // The stored list is a JSON array whose elements are strings, each holding one account as JSON
    // text. Of these five, the second does not parse, the third has no email and the fourth is not
    // an object, which leaves two.
    const Json entries = {
        R"({"email":"undated@z.l","last_login":"yesterday"})",
        "not json",
        R"({"full_name":"No Email"})",
        R"(["an", "array"])",
        R"({"email":"dated@z.l","full_name":"Dee","role":"Admin","last_login":"2025-03-01T09:30:00.000"})",
    };
    // Written straight to the preferences, because remember() would not produce such entries.
    preferences.setString(QStringLiteral("remembered_accounts_v2"), QString::fromStdString(entries.dump()));

    const QList<RememberedAccount> loaded = zelmo::testing::await(accounts.load());
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded[0].email, "dated@z.l");
    EXPECT_EQ(loaded[0].fullName, "Dee");
    // The stored text has no zone suffix and is compared with a local time, so the check holds in
    // any time zone.
    EXPECT_EQ(loaded[0].lastLogin, QDateTime(QDate(2025, 3, 1), QTime(9, 30)));
    EXPECT_EQ(loaded[1].email, "undated@z.l");
    EXPECT_EQ(loaded[1].role, "");
    // "yesterday" is not a date, so the login time falls back to the epoch, which sorts after the
    // 2025 entry in newest-first order.
    EXPECT_EQ(loaded[1].lastLogin.toMSecsSinceEpoch(), 0);
}

}  // namespace
