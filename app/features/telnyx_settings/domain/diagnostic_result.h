#pragma once

#include "base/json.h"

#include <QString>

namespace zelmo {

// One check of a diagnostics run: what was checked, whether it passed and what was found.
struct DiagnosticResult {
    QString name;
    bool ok = false;
    QString detail;

    // Missing values read as "", false and ""; a value of the wrong type fails the read.
    static DiagnosticResult fromMap(const Json& map);

    bool operator==(const DiagnosticResult&) const = default;
};

}  // namespace zelmo
