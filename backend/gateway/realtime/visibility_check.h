#pragma once

#include "db/identity.h"
#include "db/pg_connection.h"
#include "realtime/binding.h"
#include "realtime/change.h"
#include "realtime/read_policy.h"
#include "rest/schema_catalog.h"

#include <vector>

namespace zelmo::gateway {

// Decides which changes reach a subscriber, in the database under the subscriber's role and claims:
// inserts and updates must still be readable by the subscriber (row-level security), a delete's old row
// must pass the subscriber's read policies, and then the binding's filter must hold for the changed row
// (the old one for deletes) on a column the subscriber may read. So a filter never tells anything about a
// row the subscriber could not select. A batch costs one statement per table and kind (deletes, other
// changes).
class VisibilityCheck {
public:
    VisibilityCheck(PgConnection& connection, const SchemaCatalog& catalog)
        : m_connection(connection), m_catalog(catalog), m_readPolicy(connection) {}

    // The subset of `candidates` (indices into `changes`, ascending) the identity may see.
    std::vector<size_t> visible(const Identity& identity, const std::vector<Change>& changes,
                                const std::vector<size_t>& candidates, const Binding& binding);

private:
    void check(const Identity& identity, const TableInfo& table, bool deleted, const std::vector<Change>& changes,
               const std::vector<size_t>& group, const Binding& binding, std::vector<size_t>& result);

    PgConnection& m_connection;
    const SchemaCatalog& m_catalog;
    ReadPolicy m_readPolicy;
};

}  // namespace zelmo::gateway
