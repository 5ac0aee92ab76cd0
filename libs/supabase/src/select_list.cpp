/*
 * Prepares the text of a select parameter by removing whitespace outside double quotes and by
 * composing the items for embedded relations.
 */
#include "supabase/select_list.h"

namespace zelmo::supabase {

QString SelectList::normalize(const QString& select) {
    QString result;
    result.reserve(select.size());
    bool quoted = false;
    bool escaped = false;
    for (const QChar c : select) {
        if (quoted) {
            result.append(c);
            // A backslash protects the character after it, so an escaped quote does not end the
            // quoted name and the spaces that follow it are kept.
            if (escaped) {
                escaped = false;
            } else if (c == QLatin1Char('\\')) {
                escaped = true;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            }
            continue;
        }
        if (c.isSpace()) {
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
        }
        result.append(c);
    }
    return result;
}

// Gives alias:relation!hint(columns), dropping an empty alias or hint together with its mark:
// relation orders with the columns "id, name" becomes orders(id,name).
QString SelectList::embed(const QString& relation, const QString& columns, const QString& hint, const QString& alias) {
    QString item;
    if (!alias.isEmpty()) {
        item += alias + QLatin1Char(':');
    }
    item += relation;
    if (!hint.isEmpty()) {
        item += QLatin1Char('!') + hint;
    }
    return item + QLatin1Char('(') + normalize(columns) + QLatin1Char(')');
}

}  // namespace zelmo::supabase
