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
// shown only to a subscriber whose read policies pass on them. A channel's bindings are checked
// together: a batch costs one statement per table and kind (deletes, other changes) however many
// bindings and filters the channel holds, and one more for such updates. So a client's bindings cost
// about what its channels do, and those are bounded per user (ChannelQuota).
class VisibilityCheck {
public:
    VisibilityCheck(PgConnection& connection, const SchemaCatalog& catalog)
        : m_connection(connection), m_catalog(catalog), m_readPolicy(connection) {}

    struct Outcome {
        std::vector<std::vector<size_t>> visible;  // per binding: the changes it matches that the identity may see, ascending
        std::vector<size_t> oldHidden;             // visible updates whose old values the identity may not read
        std::vector<size_t> unusable;              // bindings whose filter value their column's type cannot take
    };

    // Which of `changes` each of a channel's `bindings` brings to the identity. Within one batch (see
    // startBatch) the same claims and bindings are asked of the database once, however many channels
    // hold them: a client joining the same subscription many times costs no more statements.
    const Outcome& visible(const Identity& identity, const std::vector<Change>& changes, const std::vector<Binding>& bindings);
    // Forgets what the previous batch of changes learnt.
    void startBatch() { m_batch.clear(); }

private:
    // The filters one statement checks: each is a column of its select list, and PostgreSQL allows
    // 1,664 of them; the bindings a channel may hold are far fewer (ChannelQuota).
    static constexpr size_t kFiltersPerStatement = 500;

    // A row of a group the identity may read, and which of the filters asked hold on it.
    struct Seen {
        size_t change;
        std::vector<bool> passes;
    };

    Outcome answer(const Identity& identity, const std::vector<Change>& changes, const std::vector<Binding>& bindings);
    // The rows of `group` the identity may read: the new rows as they are in the table, or (with
    // `oldRows`) the old rows by the table's read policies; with which of `filters` hold on each. Throws
    // DbError, a data exception when a filter's value is not of its column's type.
    std::vector<Seen> readable(const Identity& identity, const TableInfo& table, bool oldRows, const std::vector<Change>& changes,
                               const std::vector<size_t>& group, const std::vector<const Binding*>& filters);
    // readable() with the filters that can be checked; those whose value their column cannot take are
    // added to `unusable` (by their index in `bindings`) and left out of `filtered`.
    std::vector<Seen> readableSkippingUnusable(const Identity& identity, const TableInfo& table, bool oldRows,
                                               const std::vector<Change>& changes, const std::vector<size_t>& group,
                                               const std::vector<Binding>& bindings, std::vector<size_t>& filtered,
                                               std::vector<size_t>& unusable);
    // Whether the table logs whole old rows of updates (full replica identity).
    bool keepsWholeOldRows(const TableInfo& table);

    PgConnection& m_connection;
    const SchemaCatalog& m_catalog;
    ReadPolicy m_readPolicy;
    std::map<QString, bool> m_wholeOldRows;
    std::map<std::string, Outcome> m_batch;  // by claims and bindings
};

}  // namespace zelmo::gateway
