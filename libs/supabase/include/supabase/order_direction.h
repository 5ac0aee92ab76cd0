#pragma once

#include "supabase/query_builder.h"

namespace zelmo::supabase {

// The two directions by name, nulls last either way, so that every order() says which it means (its
// default is descending).
inline constexpr Order ascending{.ascending = true, .nullsFirst = false};
inline constexpr Order descending{.ascending = false, .nullsFirst = false};

}  // namespace zelmo::supabase
