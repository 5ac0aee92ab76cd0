/*
 * Runs the repository's user list against a real local database. Accounts are inserted directly
 * with SQL, then read back through a signed-in super admin's client, so filtering, ordering and
 * search are judged on actual rows. A tag unique to the run starts the names and addresses, which
 * lets a test find its own accounts among others and lets the teardown remove them.
 */
#include "supabase_testing/backend_database.h"
#include "supabase_testing/backend_test.h"
#include "testing/await.h"

#include "features/users/data/user_repository.h"

#include <QRandomGenerator>
#include <QStringList>

using namespace zelmo;
using zelmo::testing::await;
using zelmo::testing::BackendDatabase;

namespace {

// Full names (a nameless profile reads as its e-mail address), joined for readable failures.
std::string namesOf(const std::vector<Profile>& users) {
    // Keeps the order the repository returned, because that order is part of what is checked.
    QStringList names;
    for (const Profile& user : users) {
        names << user.fullName();
    }
    return names.join(QStringLiteral(" | ")).toStdString();
}

std::string sortedIds(const std::vector<Profile>& users) {
    // Sorted, unlike the names, because the search test compares which users were found and not
    // their order.
    QStringList ids;
    for (const Profile& user : users) {
        ids << user.id();
    }
    ids.sort();
    return ids.join(u',').toStdString();
}

// The user list against the local backend, over a few accounts of this run's own, made as the
// database owner.
class UserRepositoryBackendTest : public zelmo::testing::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // Lower case here lets the list test search with tag.toUpper() and so prove that case is
        // ignored.
        tag = uniqueTag().toLower();
        // The extension is a random six-digit number from 900000 to 999999, as the upper bound is
        // exclusive. That makes a clash with an extension already in the database unlikely.
        addUser(tag + QStringLiteral(" Alpha, (x)"), QStringLiteral("agent"), QString::number(QRandomGenerator::global()->bounded(900000, 1000000)));
        addUser(tag + QStringLiteral(" Beta 100%"), QStringLiteral("admin"));
        addUser(tag + QStringLiteral(" Gamma_o'Neil"), QStringLiteral("agent"));
        nameless = addUser(QString(), QStringLiteral("agent"));
        // This account is an agent under the same tag, so nothing but its deletion time can keep
        // it out of the lists below.
        const QString gone = addUser(tag + QStringLiteral(" Zed deleted"), QStringLiteral("agent"));
        BackendDatabase::query("update public.profiles set deleted_at = now() where id = $1::uuid", {gone});
        superAdmin = signedIn(QStringLiteral("super_admin"));
        repository = std::make_unique<UserRepository>(*superAdmin);
    }

    void TearDown() override {
        BackendDatabase::query("delete from auth.users where email like $1", {tag + QStringLiteral("-%")});
    }

    // Returns the id, or the e-mail address when the name is empty, since a nameless profile is
    // listed under its address.
    QString addUser(const QString& name, const QString& role, const QString& extension = {}) {
        const QString email = QStringLiteral("%1-%2@users.test").arg(tag).arg(++m_count);
        const QString id = BackendDatabase::query("insert into auth.users (email, encrypted_password) values ($1, 'x') returning id",
                                                  {email}).at(0).at(0);
        // nullif stores an empty name or extension as SQL null, so the nameless account really
        // lacks a name.
        BackendDatabase::query("insert into public.profiles (id, full_name, email, role, extension) "
                               "values ($1::uuid, nullif($2, ''), $3, $4, nullif($5, ''))",
                               {id, name, email, role, extension});
        return name.isEmpty() ? email : id;
    }

    QString tag;
    QString nameless;  // its e-mail address
    // Declared before the repository built on it, so it is destroyed after it.
    std::unique_ptr<supabase::SupabaseClient> superAdmin;
    std::unique_ptr<UserRepository> repository;

private:
    int m_count = 0;
};

TEST_F(UserRepositoryBackendTest, ListsLiveUsersAToZWithTheNamelessLastFilteredByRoleAndSearch) {
    const std::vector<Profile> mine = await(repository->list(std::nullopt, tag.toUpper()));
    EXPECT_EQ(namesOf(mine), (QStringList{tag + QStringLiteral(" Alpha, (x)"), tag + QStringLiteral(" Beta 100%"),
                                          tag + QStringLiteral(" Gamma_o'Neil"), nameless}.join(QStringLiteral(" | ")).toStdString()));
    // Beta is the one admin among the live accounts, so the role filter drops that name and keeps
    // the order of the rest.
    const std::vector<Profile> agents = await(repository->list(AppRole::agent, tag));
    EXPECT_EQ(namesOf(agents), (QStringList{tag + QStringLiteral(" Alpha, (x)"), tag + QStringLiteral(" Gamma_o'Neil"), nameless}
                                    .join(QStringLiteral(" | ")).toStdString()));
    const std::vector<Profile> byExtension = await(repository->list(std::nullopt, tag.right(4)));
    EXPECT_NE(namesOf(byExtension).find((tag + QStringLiteral(" Alpha, (x)")).toStdString()), std::string::npos);

    // Without a search the list may hold accounts from elsewhere, so this checks just that the
    // deleted one is absent.
    for (const Profile& user : await(repository->list())) {
        EXPECT_FALSE(user.fullName().endsWith(QStringLiteral("Zed deleted")));
    }
}

TEST_F(UserRepositoryBackendTest, HostileSearchTextsMatchOnlyThemselves) {
    const QStringList texts = {QStringLiteral(","),          QStringLiteral("("),
                               QStringLiteral(")"),          QStringLiteral("%"),
                               QStringLiteral("_"),          QStringLiteral("."),
                               QStringLiteral("'"),          QStringLiteral("\""),
                               QStringLiteral("*"),          QStringLiteral("\\"),
                               QStringLiteral(", (x)"),      QStringLiteral("x),role.eq.admin,full_name.is.null,(x"),
                               QStringLiteral("100%"),       QStringLiteral("a_o"),
                               QStringLiteral("o'neil"),     QStringLiteral("%\",email.ilike.\"%")};
    // Some of these texts are wildcards or filter syntax, others are plain parts of the names
    // above: "100%" occurs in Beta's, "a_o" in Gamma's.
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        QStringList expected;
        // strpos compares character by character and knows no wildcards, so this query says which
        // live profiles truly contain the text. It runs over the whole table, as the repository's
        // search does.
        for (const QStringList& row : BackendDatabase::query(
                 "select id from public.profiles where deleted_at is null and "
                 "(strpos(lower(coalesce(full_name, '')), lower($1)) > 0 or strpos(lower(email), lower($1)) > 0 "
                 " or strpos(lower(coalesce(extension, '')), lower($1)) > 0)",
                 {text})) {
            expected << row.at(0);
        }
        expected.sort();
        EXPECT_EQ(sortedIds(await(repository->list(std::nullopt, text))), expected.join(u',').toStdString());
    }
}

}  // namespace
