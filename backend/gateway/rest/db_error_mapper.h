#pragma once

#include "db/db_error.h"
#include "rest/rest_error.h"

namespace zelmo::gateway {

// Gives a database error its HTTP status, keeping PostgreSQL's code, message, detail and hint.
class DbErrorMapper {
public:
    static RestError map(const DbError& error, bool anonymous);
};

}  // namespace zelmo::gateway
