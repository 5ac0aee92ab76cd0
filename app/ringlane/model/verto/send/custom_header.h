/*
 * A name and value pair as it appears in the "custom_headers" list of a dialog.
 */
#pragma once

#include "base/json.h"

#include <QString>

namespace zelmo::ringlane {

struct CustomHeader {
    QString name;
    QString value;

    Json toJson() const { return Json{{"name", name.toStdString()}, {"value", value.toStdString()}}; }
    static CustomHeader fromJson(const Json& json);
};

}  // namespace zelmo::ringlane
