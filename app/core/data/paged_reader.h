#pragma once

#include "base/json.h"
#include "supabase/query_builder.h"

#include <QCoroTask>
#include <QString>

namespace zelmo {

// Reads every row a query matches, past the server's cap of 1,000 rows per reply, one page at a
// time, for the screens and exports that need all of them.
//
// Pages are cut by position, which only works over a total order: the query's own order, if any,
// is followed by `keyColumn` (descending), which must be unique, such as the primary key, and be
// among the selected columns. Rows then never tie, and each page starts where the previous one
// ended. A row inserted ahead of the current page while the pages are read pushes a row already
// seen into the next page; it is dropped by its key. A row deleted meanwhile may let one row slip
// past unseen, as with any read of a table that changes under it.
class PagedReader {
public:
    PagedReader() = delete;

    static constexpr int kPageSize = 1000;

    // The rows as one JSON array, in the query's order. Throws what the query throws, and
    // RowTypeError when a row lacks a text or integer key.
    static QCoro::Task<Json> readAll(supabase::QueryBuilder query, QString keyColumn, int pageSize = kPageSize);

    // The rows of readAll, with the pages that `expectedRows` rows fill (say, what the same read gave
    // the last time), plus the one after, asked for together instead of one after another. Nothing
    // past the first short page is kept, and a full last page is read on from a page at a time, so
    // the rows are those of readAll however far off the expectation is.
    static QCoro::Task<Json> readAllExpecting(supabase::QueryBuilder query, QString keyColumn, int expectedRows,
                                              int pageSize = kPageSize);

    // Every row of a query whose order does not matter (counting): the rows come by `keyColumn`,
    // descending, and each page starts below the last key read, so every page is one short read of
    // the key's index however deep into the rows it is (pages cut by position read all the rows
    // before them again). Rows inserted or deleted meanwhile are seen or missed by their key alone.
    static QCoro::Task<Json> readAllByKey(supabase::QueryBuilder query, QString keyColumn, int pageSize = kPageSize);

    // readAllByKey over a uuid key, with the pages read side by side: after the first page, the keys
    // below it are cut into `chains` equal slices, each read page by page along the key, and the
    // slices are joined: the same rows in the same order. Random keys spread evenly, so each chain
    // reads about as many pages as the others.
    static QCoro::Task<Json> readAllByUuidKey(supabase::QueryBuilder query, QString keyColumn, int chains,
                                              int pageSize = kPageSize);
};

}  // namespace zelmo
