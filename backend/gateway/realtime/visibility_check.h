#pragma once

#include "db/identity.h"
#include "db/pg_connection.h"
#include "realtime/binding.h"
#include "realtime/change.h"
#include "rest/schema_catalog.h"

namespace zelmo::gateway {

// Decides whether a change reaches a subscriber, in the database under the subscriber's role and
// claims: the binding's filter must hold for the changed row, inserts and updates must still be
// readable by the subscriber (row-level security), deletes need read access to the table.
class VisibilityCheck {
public:
    VisibilityCheck(PgConnection& connection, const SchemaCatalog& catalog)
        : m_connection(connection), m_catalog(catalog) {}

    bool visible(const Identity& identity, const Change& change, const Binding& binding);

private:
    PgConnection& m_connection;
    const SchemaCatalog& m_catalog;
};

}  // namespace zelmo::gateway
