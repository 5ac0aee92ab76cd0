#pragma once

#include "supabase_testing/backend_test.h"

#include "state/provider_container.h"
#include "testing/event_loop.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <type_traits>

namespace zelmo::testing {

// One person's running application: a backend client and a provider container signed in through the
// session controller.
struct SignedInApp {
    std::unique_ptr<supabase::SupabaseClient> client;
    std::unique_ptr<state::ProviderContainer> container;
    QString userId;
    QString email;
};

// The workforce flows against the running stack. Each test signs in accounts of its own, made here
// and removed at the end, so the demo accounts and their rows stay as they were; a test removes the
// other rows it made before this fixture's TearDown runs.
class WorkforceE2eTest : public BackendTest {
protected:
    void TearDown() override;

    // A new confirmed account of `role` named `name`, signed in to an application of its own.
    std::unique_ptr<SignedInApp> freshApp(const QString& role, const QString& name);
    // The demo account of `role`, signed in to an application of its own.
    std::unique_ptr<SignedInApp> demoApp(const QString& role);

    // The provider's next settled state (data or error, waiting up to 15 s) as it is read now; a
    // failure or a timeout fails the test and gives the empty value.
    template <class P>
    static auto settled(state::ProviderContainer& container, const P& provider) {
        using State = typename P::State;
        std::optional<State> seen;
        const auto subscription = container.listen(
            provider, [&](const State& next) { if (!next.isLoading() && !next.isRefreshing()) seen = next; }, true);
        EXPECT_TRUE(pumpUntil([&] { return seen.has_value(); }, 15000)) << "the provider never settled";
        using Value = std::decay_t<decltype(seen->value())>;
        if (!seen || !seen->hasValue()) {
            ADD_FAILURE() << "the provider failed";
            return Value{};
        }
        return seen->value();
    }

private:
    std::unique_ptr<SignedInApp> start(const QString& email, const QString& password);

    QStringList m_emails;
};

}  // namespace zelmo::testing
