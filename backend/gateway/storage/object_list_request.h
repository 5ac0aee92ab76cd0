#pragma once

#include "db/sql_params.h"

#include <base/json.h>

#include <QString>

#include <optional>

namespace zelmo::gateway {

// POST /object/list/<bucket> as the hosted service takes it: the objects and folders directly below
// `prefix` (a folder; a missing trailing '/' is added), whose names start with `search`
// (case-insensitive), sorted, then paged. Folders carry only their name. A listing by name costs the
// entries up to its page (an index walk); one by a time sorts every entry below the prefix.
struct ObjectListRequest {
    QString prefix;
    QString search;
    qint64 limit = 100;
    qint64 offset = 0;
    QString sortColumn = QStringLiteral("name");  // name, created_at, updated_at, last_accessed_at
    bool ascending = true;

    // Nothing, with `error` set, for a body that does not fit.
    static std::optional<ObjectListRequest> parse(const Json& body, QString& error);
    // One statement giving the JSON array of entries, under the caller's row-level security.
    QString sql(const QString& bucket, SqlParams& params) const;
    // Whether sql() walks the index by name (see StorageService::list).
    bool walks() const { return sortColumn == QLatin1String("name"); }

private:
    QString walkByName(const QString& bucket, SqlParams& params) const;
    QString sortAll(const QString& bucket, SqlParams& params) const;
};

}  // namespace zelmo::gateway
