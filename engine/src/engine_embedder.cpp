// The C face of the engine for host programs.
#include "engine_embedder.h"

#include "engine/engine.h"
#include "engine/view_controller.h"

#include <QScreen>
#include <QStringList>

#include <cstdio>
#include <iostream>

using zelmo::engine::Engine;
using zelmo::engine::EngineView;
using zelmo::engine::PluginRegistrar;
using zelmo::engine::Project;
using zelmo::engine::ViewController;

namespace {

// The C handles are the object pointers themselves under another type, with no check or count
// behind them, so a handle is dead once its object is destroyed.
Project* toProject(ZelmoProjectRef ref) { return reinterpret_cast<Project*>(ref); }
Engine* toEngine(ZelmoEngineRef ref) { return reinterpret_cast<Engine*>(ref); }
ViewController* toController(ZelmoViewControllerRef ref) { return reinterpret_cast<ViewController*>(ref); }
ZelmoProjectRef toRef(Project* project) { return reinterpret_cast<ZelmoProjectRef>(project); }
ZelmoEngineRef toRef(Engine* engine) { return reinterpret_cast<ZelmoEngineRef>(engine); }

// Null becomes an empty string, so hosts may leave text arguments out.
QString text(const char* utf8) { return utf8 ? QString::fromUtf8(utf8) : QString(); }

}  // namespace

extern "C" {

ZelmoProjectRef zelmo_project_create_for_data_folder(const char* data_folder) {
    return toRef(new Project(Project::forDataFolder(text(data_folder))));
}

// The struct itself must not be null, though its members may be.
ZelmoProjectRef zelmo_project_create(const ZelmoProjectPaths* paths) {
    return toRef(new Project(text(paths->assets_path), text(paths->icu_data_path),
                             text(paths->application_library_path)));
}

void zelmo_project_set_entry_point(ZelmoProjectRef project, const char* entry_point) {
    toProject(project)->setEntryPoint(text(entry_point));
}

// The strings are copied into the project, so argv need only last for this call.
void zelmo_project_set_entry_arguments(ZelmoProjectRef project, int argc, const char* const* argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << text(argv[i]);
    }
    toProject(project)->setEntryArguments(arguments);
}

void zelmo_project_destroy(ZelmoProjectRef project) { delete toProject(project); }

// The engine works on its own copy of the project: later changes to the project do not reach it,
// and the project may be destroyed right away.
ZelmoEngineRef zelmo_engine_create(ZelmoProjectRef project) { return toRef(new Engine(*toProject(project))); }

bool zelmo_engine_run(ZelmoEngineRef engine) { return toEngine(engine)->run(); }

// Only for an engine that was not handed to a view controller, since the controller deletes its
// engine itself.
void zelmo_engine_destroy(ZelmoEngineRef engine) { delete toEngine(engine); }

void zelmo_engine_reload_system_fonts(ZelmoEngineRef engine) { toEngine(engine)->reloadSystemFonts(); }

// The callback runs at most once, and user_data must stay valid until then.
void zelmo_engine_set_next_frame_callback(ZelmoEngineRef engine, void (*callback)(void* user_data), void* user_data) {
    toEngine(engine)->setNextFrameCallback([callback, user_data] { callback(user_data); });
}

// The registrar belongs to the engine and lives as long as it does; the host must not free it.
ZelmoPluginRegistrarRef zelmo_engine_get_registrar_for_plugin(ZelmoEngineRef engine, const char* plugin_name) {
    return toEngine(engine)->registrarForPlugin(text(plugin_name)).toRef();
}

void zelmo_engine_resync_output_streams(void) {
    std::ios::sync_with_stdio(true);
    // A stream that has failed once drops all further output until its error state is cleared.
    std::cout.clear();
    std::cerr.clear();
    std::fflush(stdout);
    std::fflush(stderr);
}

// Takes over the engine in every case. If the application does not start, the constructor has
// already deleted the engine, so after a null result the host must not use or destroy its engine
// handle.
ZelmoViewControllerRef zelmo_view_controller_create(int width, int height, ZelmoEngineRef engine) {
    auto* controller = new ViewController(width, height, std::unique_ptr<Engine>(toEngine(engine)));
    if (!controller->engine()) {
        delete controller;
        return nullptr;
    }
    return reinterpret_cast<ZelmoViewControllerRef>(controller);
}

ZelmoEngineRef zelmo_view_controller_get_engine(ZelmoViewControllerRef controller) {
    return toRef(toController(controller)->engine());
}

// The cast to EngineView* fixes the exact pointer type that zelmo_view_get_native_handle casts
// back to.
ZelmoViewRef zelmo_view_controller_get_view(ZelmoViewControllerRef controller) {
    return reinterpret_cast<ZelmoViewRef>(static_cast<EngineView*>(toController(controller)->view()));
}

void zelmo_view_controller_force_redraw(ZelmoViewControllerRef controller) { toController(controller)->forceRedraw(); }

// `event` must point to a QEvent. `result` may be null and is written only when a plug-in handled
// the event.
bool zelmo_view_controller_handle_top_level_event(ZelmoViewControllerRef controller, void* window, void* event,
                                                  intptr_t* result) {
    const auto handled = toController(controller)->handleTopLevelEvent(window, static_cast<QEvent*>(event));
    if (handled && result) {
        *result = *handled;
    }
    return handled.has_value();
}

void zelmo_view_controller_destroy(ZelmoViewControllerRef controller) { delete toController(controller); }

// The handle is a QWidget*, converted before it becomes void*, so the host must cast it back to
// exactly that type.
void* zelmo_view_get_native_handle(ZelmoViewRef view) {
    return static_cast<QWidget*>(reinterpret_cast<EngineView*>(view));
}

// Physical density: 96 logical dots at a pixel ratio of 2 give 192. A null screen counts as 96.
double zelmo_get_dpi_for_screen(void* screen) {
    const auto* qscreen = static_cast<QScreen*>(screen);
    return qscreen ? qscreen->logicalDotsPerInch() * qscreen->devicePixelRatio() : 96.0;
}

}  // extern "C"
