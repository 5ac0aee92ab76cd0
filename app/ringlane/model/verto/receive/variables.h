#pragma once

#include "base/json.h"

#include <QString>

#include <map>

namespace zelmo::ringlane {

// The switch's event headers that come with an invite. Nothing reads them; they are checked and
// kept for diagnostics.
struct Variables {
    std::map<QString, QString> values;  // header name -> text, only those present

    static Variables fromJson(const Json& json);
    Json toJson() const;
};

}  // namespace zelmo::ringlane
