#pragma once

#include "base/json.h"

#include <QString>

#include <map>

namespace zelmo::ringlane {

// Display settings of the assistant widget. Nothing reads them; their types are still checked.
struct WidgetSettings {
    std::map<QString, QString> texts;                  // setting name -> text, only those present
    std::map<QString, QString> audioVisualizerConfig;  // "color", "preset"

    static WidgetSettings fromJson(const Json& json);
};

}  // namespace zelmo::ringlane
