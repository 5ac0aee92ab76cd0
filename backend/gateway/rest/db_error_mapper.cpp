/*
 * Picks an HTTP status for a database error by testing its code against one group after another;
 * the first match wins and an unmatched code stays at 400.
 */
#include "rest/db_error_mapper.h"

namespace zelmo::gateway {

RestError DbErrorMapper::map(const DbError& error, bool anonymous) {
    const QString& code = error.code();
    int status = 400;
    if (code == QLatin1String("23505") || code == QLatin1String("23503")) {
        status = 409;
    } else if (code == QLatin1String("42501")) {
        status = anonymous ? 401 : 403;
    } else if (code == QLatin1String("42883") || code == QLatin1String("42P01") || code == QLatin1String("P0002")) {
        status = 404;
    } else if (code == QLatin1String("25006")) {
        status = 405;
    } else if (code.startsWith(QLatin1String("PT")) && code.mid(2).toInt() >= 100) {
        // The digits after PT are the status itself, so PT402 gives 402. A tail that is not a
        // number converts to 0, fails the test against 100 and leaves the status at 400.
        status = code.mid(2).toInt();
    } else if (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("53")) || code == QLatin1String("57014")) {
        // The database unreachable, out of room, or the statement cancelled at its time-out: nothing wrong
        // with the request, worth sending again shortly.
        status = 503;
    } else if (code.startsWith(QLatin1String("XX")) || code.startsWith(QLatin1String("58"))) {
        status = 500;
    } else if (code == QLatin1String("40001") || code == QLatin1String("40P01")) {
        status = 409;
    }
    return RestError(status, code, error.message(), error.details(), error.hint());
}

}  // namespace zelmo::gateway
