/*
 * Runs the contact picker, list and tag providers against a live backend, signed in as an agent.
 * Rows are inserted straight into the database, so a loaded provider keeps its old value until the
 * test sends a new revision number. The tests therefore settle a provider, insert a row, check
 * that the old value stays, tick, and check the new one. Inserted rows carry the run's own tag,
 * which sets them apart from other data and lets the teardown delete them.
 */
#include "supabase_testing/backend_database.h"
#include "supabase_testing/backend_test.h"
#include "testing/event_loop.h"

#include "features/auth/application/session_controller.h"
#include "features/contacts/application/contact_filter_notifier.h"
#include "features/contacts/application/contact_picker_provider.h"
#include "features/contacts/application/contacts_providers.h"
#include "features/softphone/presentation/phone_dial_pad.h"
#include "shared/providers/database_revision_provider.h"
#include "shared/providers/supabase_client_provider.h"
#include "state/override.h"
#include "state/provider_container.h"

#include <QRegularExpression>

using namespace zelmo;
using zelmo::testing::BackendDatabase;
using zelmo::testing::pumpUntil;

namespace {

// The shared contact providers on a signed-in agent's client, with the revision counter in the test's hand.
class ContactProvidersBackendTest : public zelmo::testing::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        m_tag = uniqueTag();
        m_agent = signedIn(QStringLiteral("agent"));
        m_container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
            state::overrideWithValue(supabaseClientProvider, m_agent.get()),
            state::overrideWithValue(currentProfileProvider, std::optional<Profile>()),
            state::overrideWith(databaseRevisionProvider,
                                [this](state::Ref&, state::StreamSink<int> sink) {
                                    // Runs when the revision provider is built, so m_revision
                                    // stays empty until something has read a provider that depends
                                    // on it.
                                    m_revision.emplace(sink);
                                    sink.add(0);
                                }),
        });
    }

    // Rows are found by tag, so one inserted without m_tag would outlive the test.
    void TearDown() override { BackendDatabase::query("delete from public.contacts where $1 = any(tags)", {m_tag}); }

    QString insertContact(const QString& name, const QString& phone = QString()) {
        return BackendDatabase::query("insert into public.contacts (full_name, phone_primary, tags) "
                                      "values ($1, nullif($2, ''), array[$3]) returning id",
                                      {name, phone, m_tag})[0][0];
    }

    // The settled value of `provider`, kept listened to while it loads.
    template <class P>
    typename P::Value settled(const P& provider) {
        // Only the listener fills this. On a timeout the expectation fails but the test goes on
        // with an empty value, which is also what a settled state without a value gives.
        std::optional<typename P::State> value;
        auto subscription = m_container->listen(provider, [&](const typename P::State& next) { value = next; }, true);
        EXPECT_TRUE(pumpUntil([&] { return value && !value->isLoading() && !value->isRefreshing(); }));
        return value && value->hasValue() ? value->value() : typename P::Value{};
    }

    void tick() {
        // Settle a dependent provider first, or there is no sink to send to. The assertion leaves
        // only this method, not the calling test.
        ASSERT_TRUE(m_revision);
        m_revision->add(++m_ticks);
    }

    QString m_tag;
    int m_ticks = 0;
    std::unique_ptr<supabase::SupabaseClient> m_agent;
    std::optional<state::StreamSink<int>> m_revision;
    // Declared last so that it is destroyed first: it holds a raw pointer to m_agent and an
    // override that writes to m_revision.
    std::unique_ptr<state::ProviderContainer> m_container;
};

QStringList namesOf(const std::vector<Contact>& contacts) {
    QStringList names;
    for (const Contact& contact : contacts) {
        names.append(contact.fullName);
    }
    return names;
}

TEST_F(ContactProvidersBackendTest, ThePickerFollowsTheBackendAndTheDialPadMatchesFromIt) {
    const QString name = QStringLiteral("zz Picker ") + m_tag;
    // The tag's last four characters, read as hex, give the line number: "ffff" is 65535, modulo
    // 10000 is 5535, so "(646) 555-5535". Smaller results are padded with zeros to four digits.
    const QString number = QStringLiteral("(646) 555-%1").arg(m_tag.right(4).toUInt(nullptr, 16) % 10000, 4, 10, QLatin1Char('0'));
    EXPECT_FALSE(namesOf(settled(contactPickerProvider)).contains(name));

    insertContact(name, number);
    EXPECT_FALSE(namesOf(settled(contactPickerProvider)).contains(name)) << "kept until the backend reports a change";
    tick();
    const std::vector<Contact> picker = settled(contactPickerProvider);
    ASSERT_TRUE(namesOf(picker).contains(name));

    QString digits = number;
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    const std::vector<Contact> matches = numberMatches(digits, picker);
    ASSERT_FALSE(matches.empty());
    EXPECT_EQ(matches.front().fullName, name);
    // The insert sets only phone_primary, so the +1 form has to be derived outside this test.
    EXPECT_EQ(matches.front().phonePrimaryE164, QStringLiteral("+1") + digits);
}

TEST_F(ContactProvidersBackendTest, TheListFollowsTheFilterAndTheTagsFollowTheList) {
    insertContact(QStringLiteral("Fay Filter"));
    insertContact(QStringLiteral("Gus Filter"));
    ContactFilterNotifier& filter = m_container->notifier(contactFilterProvider);
    // Narrowing to the run's tag is what allows exact list comparisons below, whatever else the
    // table holds.
    filter.setTag(m_tag);
    EXPECT_EQ(namesOf(settled(contactsProvider)), QStringList({"Fay Filter", "Gus Filter"}));
    EXPECT_TRUE(settled(contactTagsProvider).contains(m_tag));

    filter.setSearch(QStringLiteral("fay"));
    EXPECT_EQ(namesOf(settled(contactsProvider)), QStringList({"Fay Filter"}));
    filter.setStatus(ContactStatus::archived);
    EXPECT_EQ(namesOf(settled(contactsProvider)), QStringList());
    filter.setStatus(std::nullopt);
    EXPECT_EQ(m_container->read(contactFilterProvider), (ContactFilter{.search = "fay", .tag = m_tag}));
    EXPECT_EQ(namesOf(settled(contactsProvider)), QStringList({"Fay Filter"}));
    // Settles the tags again after the filter changes, so that the check after the next insert
    // looks at a value loaded before it.
    settled(contactTagsProvider);

    const QString later = QStringLiteral("Later ") + m_tag;
    // Carries both tags: m_tag keeps the row within the filter and the teardown, while the second
    // is new to the tag list.
    BackendDatabase::query("insert into public.contacts (full_name, tags) values ('Fay Later', array[$1, $2])", {m_tag, later});
    EXPECT_FALSE(settled(contactTagsProvider).contains(later));
    tick();
    EXPECT_EQ(namesOf(settled(contactsProvider)), QStringList({"Fay Filter", "Fay Later"}));
    EXPECT_TRUE(settled(contactTagsProvider).contains(later));

    filter.reset();
    EXPECT_EQ(m_container->read(contactFilterProvider), ContactFilter{});
    EXPECT_EQ(m_container->read(selectedContactProvider), std::nullopt);
}

}  // namespace
