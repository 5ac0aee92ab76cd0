/*
 * Runs the client sheet's year, month, day and search providers in a real container whose Supabase
 * client talks to a fake transport, so a test can check the resulting state and the requests
 * behind it. Picks go in through the notifiers, `settled` waits for a provider to load, and the
 * transport's record shows what was asked. `tables` and `failing` are read when a request arrives,
 * so a test can change the backend between two loads. A list that is already loaded is asked for
 * again here by invalidating its provider.
 */
#include "../../../libs/supabase/tests/fake_transport.h"

#include "features/auth/application/session_controller.h"
#include "features/client_sheet/application/zelmo_selection_providers.h"
#include "features/client_sheet/application/zelmo_sheet_providers.h"
#include "shared/providers/supabase_client_provider.h"
#include "state/override.h"
#include "state/provider_container.h"
#include "testing/event_loop.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

namespace zelmo {
namespace {

using supabase::HttpRequest;
using supabase::test::FakeTransport;
using supabase::test::jsonReply;
using zelmo::testing::pumpUntil;

// The sheet's selection on a fresh container over a fake backend whose tables answer from `tables`.
class ZelmoSelectionState : public ::testing::Test {
protected:
    // No request may go out while the members are being initialized: the transport's callback
    // reads `tables` and `failing`, which are declared last and so are constructed after the
    // container.
    ZelmoSelectionState()
        : transport(std::make_shared<FakeTransport>([this](const HttpRequest& request) { return answer(request); })),
          backend(QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("anon"),
                  supabase::ClientOptions{.autoRefreshToken = false, .sessionStore = nullptr, .clock = nullptr,
                                          .transport = transport}),
          container(std::vector<state::Override>{
              state::overrideWithValue(supabaseClientProvider, &backend),
              state::overrideWithValue(currentProfileProvider, std::optional<Profile>()),
          }) {
        tables["zelmo_years"] = Json::array({{{"id", "y2027"}, {"year", 2027}}, {{"id", "y2026"}, {"year", 2026}}});
        tables["zelmo_months"] = Json::array({{{"id", "m3"}, {"year_id", "y"}, {"name", "MARCH"}}});
        tables["zelmo_days"] = Json::array();
        tables["zelmo_clients"] = Json::array({{{"id", "r1"}, {"day_id", "d1"}}});
    }

    // Filters in the query are ignored, so the March row comes back for whichever year is asked.
    // Tests therefore check filters through `lastQuery`, not through the rows returned.
    supabase::HttpResponse answer(const HttpRequest& request) {
        const QString table = request.url.path().section(QLatin1Char('/'), -1);
        if (failing.contains(table)) {
            return jsonReply(500, Json{{"code", "XX000"}, {"message", "down"}});
        }
        return jsonReply(200, tables.value(table, Json::array()));
    }

    // The settled value of `provider`, listened to while it loads.
    template <class P>
    typename P::State settled(const P& provider) {
        // An error counts as settled, but a refresh still running does not, so after an invalidate
        // the old list is not taken for the new one. On a timeout the expectation fails and the
        // last value seen, or a default state, is returned.
        std::optional<typename P::State> value;
        auto subscription = container.listen(provider, [&](const typename P::State& next) { value = next; }, true);
        EXPECT_TRUE(pumpUntil([&] { return value && !value->isLoading() && !value->isRefreshing(); }));
        return value.value_or(typename P::State());
    }

    std::optional<QString> effectiveYear() { return container.read(effectiveYearIdProvider); }
    std::size_t sentTo(const char* table) { return transport->sentTo(QStringLiteral("/") + table).size(); }
    // Needs at least one earlier request to the table, because `back()` on an empty list is
    // undefined.
    QString lastQuery(const char* table, const char* key) {
        return QUrlQuery(transport->sentTo(QStringLiteral("/") + table).back().url).queryItemValue(key, QUrl::FullyDecoded);
    }
    void pick(const auto& provider, std::optional<QString> id) { container.notifier(provider).set(std::move(id)); }

    // The order matters: the backend is built from the transport and the container holds a pointer
    // to the backend, so the container has to be destroyed first.
    std::shared_ptr<FakeTransport> transport;
    supabase::SupabaseClient backend;
    state::ProviderContainer container;
    QHash<QString, Json> tables;
    QSet<QString> failing;
};

TEST_F(ZelmoSelectionState, WithoutYearsNothingIsInEffectOrRequested) {
    tables["zelmo_years"] = Json::array();
    pick(selectedYearProvider, QStringLiteral("y2026"));
    EXPECT_TRUE(settled(zelmoYearsProvider).value().empty());
    EXPECT_EQ(effectiveYear(), std::nullopt);
    EXPECT_TRUE(settled(zelmoMonthsProvider).value().empty());
    EXPECT_TRUE(settled(zelmoDaysProvider).value().empty());
    EXPECT_TRUE(settled(zelmoRowsProvider).value().empty());
    // The fake has a month and a client row ready, so the zero counts show that the empty lists
    // came without asking.
    for (const char* table : {"zelmo_months", "zelmo_days", "zelmo_clients"}) {
        EXPECT_EQ(sentTo(table), 0u) << table;
    }
}

TEST_F(ZelmoSelectionState, TheEffectiveYearIsThePickedOneWhileListedElseTheNewest) {
    settled(zelmoYearsProvider);
    EXPECT_EQ(effectiveYear(), "y2027") << "nothing picked";
    pick(selectedYearProvider, QStringLiteral("y2026"));
    EXPECT_EQ(effectiveYear(), "y2026");
    settled(zelmoMonthsProvider);
    EXPECT_EQ(lastQuery("zelmo_months", "year_id"), "eq.y2026");

    // The reload of the years fails: the last list still decides, so the months stay.
    failing.insert(QStringLiteral("zelmo_years"));
    container.invalidate(zelmoYearsProvider);
    EXPECT_TRUE(settled(zelmoYearsProvider).hasError());
    EXPECT_EQ(effectiveYear(), "y2026");

    // The picked year is gone from the next list: the newest listed year takes over.
    failing.clear();
    tables["zelmo_years"] = Json::array({{{"id", "y2028"}, {"year", 2028}}, {{"id", "y2027"}, {"year", 2027}}});
    container.invalidate(zelmoYearsProvider);
    settled(zelmoYearsProvider);
    EXPECT_EQ(effectiveYear(), "y2028");
    EXPECT_EQ(container.read(selectedYearProvider), "y2026") << "the selection itself is never reset";
    settled(zelmoMonthsProvider);
    EXPECT_EQ(lastQuery("zelmo_months", "year_id"), "eq.y2028");
}

TEST_F(ZelmoSelectionState, DaysFollowTheMonthAndRowsFollowTheDayAndEverySearchKeystroke) {
    pick(selectedMonthProvider, QStringLiteral("m3"));
    EXPECT_TRUE(settled(zelmoRowsProvider).value().empty());
    EXPECT_EQ(sentTo("zelmo_clients"), 0u) << "a month but no day";
    settled(zelmoDaysProvider);
    EXPECT_EQ(lastQuery("zelmo_days", "month_id"), "eq.m3");

    pick(selectedDayProvider, QStringLiteral("d1"));
    EXPECT_EQ(settled(zelmoRowsProvider).value().size(), 1u);
    EXPECT_EQ(lastQuery("zelmo_clients", "day_id"), "eq.d1");

    // "Sm " trims to the same pattern as "Sm" and still sends its own request, one for each change
    // of the text.
    for (const char* typed : {"S", "Sm", "Sm "}) {
        const std::size_t before = sentTo("zelmo_clients");
        container.notifier(zelmoSearchProvider).set(QString::fromLatin1(typed));
        settled(zelmoRowsProvider);
        EXPECT_EQ(sentTo("zelmo_clients"), before + 1) << typed;
    }
    EXPECT_TRUE(lastQuery("zelmo_clients", "or").startsWith(R"((first_name.ilike."*Sm*")")) << "trimmed";

    // The search text is still set here, yet without a day the rows are empty.
    pick(selectedDayProvider, std::nullopt);
    EXPECT_TRUE(settled(zelmoRowsProvider).value().empty());
}

}  // namespace
}  // namespace zelmo
