#pragma once

#include "owner_sql.h"

#include "state/provider_container.h"
#include "supabase/supabase_client.h"

#include <memory>

namespace zelmo::bench {

// A local backend (the env file of `backend/run start` sourced) holding 100,000 more contacts, 10,000
// of them leads of one batch over both demo agents, with the demo admin signed in through the
// session controller of a provider container, as the application does. The rows are inserted as the
// database owner (past the change feed, which would otherwise replay 110,000 changes to every
// listener) and removed again when this ends, and before seeding after an interrupted run.
class ListBenchBackend {
public:
    static constexpr int kContacts = 100'000;
    static constexpr int kLeads = 10'000;
    // The seeded contacts' source and their numbers' prefix (+1447 2xxxxxx), far from the demo data.
    static constexpr const char* kSource = "list-bench";

    // Failures are reported on stderr prefixed by `program`.
    explicit ListBenchBackend(const char* program);
    ~ListBenchBackend();
    ListBenchBackend(const ListBenchBackend&) = delete;
    ListBenchBackend& operator=(const ListBenchBackend&) = delete;

    // Seeds and signs in; false (with the reason on stderr) when it cannot.
    bool start();

    state::ProviderContainer& container() { return *m_container; }
    supabase::SupabaseClient& client() { return *m_client; }

private:
    void removeRows();

    const char* m_program;
    OwnerSql m_sql;
    std::unique_ptr<supabase::SupabaseClient> m_client;
    std::unique_ptr<state::ProviderContainer> m_container;
    bool m_seeded = false;
};

}  // namespace zelmo::bench
