#pragma once

#include <QString>

namespace zelmo::supabase {

// Helpers for the `select` grammar: columns, embeds of related rows with an optional alias and
// foreign-key hint ("owner:profiles!owner_id(full_name)").
class SelectList {
public:
    // Drops whitespace outside double quotes, as the server expects.
    static QString normalize(const QString& select);

    // relation(columns), with "alias:" in front and "!hint" after the relation when given.
    static QString embed(const QString& relation, const QString& columns, const QString& hint = {},
                         const QString& alias = {});
};

}  // namespace zelmo::supabase
