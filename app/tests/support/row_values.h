#pragma once

#include "base/json.h"
#include "core/data/json_values.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace zelmo::test {

// The values of a table row the fixtures build, null where the test leaves them out; texts go
// through textOrNull.
Json timeOrNull(const std::optional<QDateTime>& time);
// An embedded row holding `name` under `key`, as a select with a join returns it.
Json nameOrNull(const std::optional<QString>& name, const char* key);

}  // namespace zelmo::test
