/*
 * Reads the assistant widget's settings into two maps of texts. Both levels of the object go
 * through readTexts, which takes a fixed list of names and skips the rest.
 */
#include "ringlane/model/verto/receive/widget_settings.h"

#include "core/data/row_reader.h"

#include <initializer_list>

namespace zelmo::ringlane {
namespace {

// A name without a value gets no entry, so callers must look keys up with find and not expect the
// full list.
std::map<QString, QString> readTexts(const RowReader& row, std::initializer_list<const char*> names) {
    std::map<QString, QString> texts;
    for (const char* name : names) {
        if (auto value = row.text(name)) {
            texts.emplace(QString::fromLatin1(name), *value);
        }
    }
    return texts;
}

}  // namespace

WidgetSettings WidgetSettings::fromJson(const Json& json) {
    const RowReader row(json, QStringLiteral("widget_settings"));
    WidgetSettings settings;
    settings.texts = readTexts(row, {"agent_thinking_text", "default_state", "give_feedback_url", "logo_icon_url",
                                      "position", "report_issue_url", "speak_to_interrupt_text", "start_call_text",
                                      "theme", "view_history_url"});
    // Without this object the map stays empty, just as when the object holds neither of the two
    // names.
    if (const auto config = row.object("audio_visualizer_config")) {
        settings.audioVisualizerConfig = readTexts(*config, {"color", "preset"});
    }
    return settings;
}

}  // namespace zelmo::ringlane
