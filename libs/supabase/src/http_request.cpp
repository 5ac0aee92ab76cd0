/*
 * Sets a header so that names stay unique regardless of case; a matching entry keeps its position
 * and spelling.
 */
#include "supabase/http_request.h"

namespace zelmo::supabase {

void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value) {
    for (auto& [key, current] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            current = value;
            return;
        }
    }
    headers.append({name, value});
}

}  // namespace zelmo::supabase
