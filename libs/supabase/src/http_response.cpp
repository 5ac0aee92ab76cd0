/*
 * Looks up response headers regardless of case, with the first match winning and an absent one
 * giving an empty array.
 */
#include "supabase/http_response.h"

namespace zelmo::supabase {

QByteArray HttpResponse::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

// "Application/JSON; charset=utf-8" becomes "application/json", so callers can compare exactly.
QByteArray HttpResponse::mediaType() const {
    QByteArray type = header("Content-Type");
    const qsizetype semicolon = type.indexOf(';');
    if (semicolon >= 0) {
        type.truncate(semicolon);
    }
    return type.trimmed().toLower();
}

}  // namespace zelmo::supabase
