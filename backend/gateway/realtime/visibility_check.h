#pragma once

#include "db/identity.h"
#include "db/pg_connection.h"
#include "realtime/binding.h"
#include "realtime/change.h"
#include "realtime/read_policy.h"
#include "rest/schema_catalog.h"

#include <map>
#include <string>
#include <vector>

namespace zelmo::gateway {

// Decides which changes reach a subscriber, in the database under the subscriber's role and claims:
// inserts and updates must still be readable by the subscriber (row-level security), a delete's old row
// must pass the subscriber's read policies, and then the binding's filter must hold for the changed row
// (the old one for deletes) on a column the subscriber may read. So a filter never tells anything about a
// row the subscriber could not select. Where a table keeps whole old rows, an update's old values are
// shown only to a subscriber whose read policies pass on them. A batch costs one statement per table and
// kind (deletes, other changes), and one more for such updates.
class VisibilityCheck {
public:
    VisibilityCheck(PgConnection& connection, const SchemaCatalog& catalog)
        : m_connection(connection), m_catalog(catalog), m_readPolicy(connection) {}

    struct Outcome {
        std::vector<size_t> visible;    // indices into the changes, ascending
        std::vector<size_t> oldHidden;  // visible updates whose old values the subscriber may not read
    };

    // Which of `candidates` (indices into `changes`, ascending) the identity may see. Within one batch
    // (see startBatch) the same claims and binding are asked of the database once, however many channels
    // hold them: a client joining the same subscription many times costs no more statements.
    Outcome visible(const Identity& identity, const std::vector<Change>& changes, const std::vector<size_t>& candidates,
                    const Binding& binding);
    // Forgets what the previous batch of changes learnt.
    void startBatch() { m_batch.clear(); }

private:
    Outcome answer(const Identity& identity, const std::vector<Change>& changes, const std::vector<size_t>& candidates,
                   const Binding& binding);
    // The rows of `group` the identity may read: the new rows as they are in the table, or (with
    // `oldRows`) the old rows by the table's read policies; with `filtered`, also matching the binding.
    std::vector<size_t> readable(const Identity& identity, const TableInfo& table, bool oldRows, bool filtered,
                                 const std::vector<Change>& changes, const std::vector<size_t>& group, const Binding& binding);
    // Whether the table logs whole old rows of updates (full replica identity).
    bool keepsWholeOldRows(const TableInfo& table);

    PgConnection& m_connection;
    const SchemaCatalog& m_catalog;
    ReadPolicy m_readPolicy;
    std::map<QString, bool> m_wholeOldRows;
    std::map<std::string, Outcome> m_batch;  // by claims and binding
};

}  // namespace zelmo::gateway
