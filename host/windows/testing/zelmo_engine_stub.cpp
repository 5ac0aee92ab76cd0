// The engine's C interface for Win32 over plain Win32 calls, for testing the host program without
// the real engine: it logs what the host asks of it (see StubLog) and shows a test frame.

#include "engine_embedder.h"
#include "stub_log.h"
#include "stub_options.h"
#include "stub_registrar.h"
#include "stub_view.h"

#include <windows.h>

#include <shellscalingapi.h>

#include <memory>
#include <string>
#include <vector>

using zelmo::host::win32::testing::StubLog;
using zelmo::host::win32::testing::StubOptions;
using zelmo::host::win32::testing::StubView;

struct ZelmoProjectOpaque {
    std::string assetsPath;
    std::string icuDataPath;
    std::string applicationLibraryPath;
    std::string entryPoint;
    std::vector<std::string> arguments;
};

struct ZelmoEngineOpaque {
    // A copy, so the engine does not depend on the caller's project after creation.
    ZelmoProjectOpaque project;
    StubOptions options;
    // Held by pointer, so registrars already handed out stay valid when the vector grows.
    std::vector<std::unique_ptr<ZelmoPluginRegistrarOpaque>> registrars;
    // Borrowed from the controller, which owns the view. Null until a controller creates one, and
    // it stays null with --no-view.
    StubView* view = nullptr;
};

// Deriving from StubView lets the interface's opaque view type be used as one without a cast.
struct ZelmoViewOpaque : StubView {
    using StubView::StubView;
};

// Owns both halves. Members are destroyed in reverse order, so the view goes before the engine.
struct ZelmoViewControllerOpaque {
    std::unique_ptr<ZelmoEngineOpaque> engine;
    std::unique_ptr<ZelmoViewOpaque> view;
};

namespace {
// Null becomes "", since a std::string must not be built from a null pointer.
std::string text(const char* value) { return value ? value : ""; }
}  // namespace

ZelmoProjectRef zelmo_project_create_for_data_folder(const char* data_folder) {
    const std::string folder = text(data_folder) + "\\";
    // For "data" this gives data\assets, data\icudtl.dat and data\app.so, with no entry point and
    // no arguments yet.
    return new ZelmoProjectOpaque{folder + "assets", folder + "icudtl.dat", folder + "app.so", {}, {}};
}

ZelmoProjectRef zelmo_project_create(const ZelmoProjectPaths* paths) {
    // Copies the three paths, where null becomes "". The struct itself must not be null.
    return new ZelmoProjectOpaque{text(paths->assets_path), text(paths->icu_data_path),
                                  text(paths->application_library_path), {}, {}};
}

void zelmo_project_set_entry_point(ZelmoProjectRef project, const char* entry_point) {
    project->entryPoint = text(entry_point);
}

void zelmo_project_set_entry_arguments(ZelmoProjectRef project, int argc, const char* const* argv) {
    // Replaces earlier arguments with copies, so the caller's array may go away after the call. An
    // argc of 0 leaves the list empty.
    project->arguments.assign(argv, argv + argc);
}

void zelmo_project_destroy(ZelmoProjectRef project) { delete project; }

ZelmoEngineRef zelmo_engine_create(ZelmoProjectRef project) {
    // The options are parsed here, so the arguments must be set on the project before this call;
    // later changes do not reach the engine. The project still belongs to the caller.
    return new ZelmoEngineOpaque{*project, StubOptions::fromArguments(project->arguments), {}, nullptr};
}

bool zelmo_engine_run(ZelmoEngineRef engine) {
    const ZelmoProjectOpaque& project = engine->project;
    StubLog::write("run " + project.assetsPath + " " + project.icuDataPath + " " + project.applicationLibraryPath);
    for (const std::string& argument : project.arguments) {
        StubLog::write("argument " + argument);
    }
    return true;
}

void zelmo_engine_destroy(ZelmoEngineRef engine) { delete engine; }

void zelmo_engine_reload_system_fonts(ZelmoEngineRef) { StubLog::write("fonts reloaded"); }

void zelmo_engine_set_next_frame_callback(ZelmoEngineRef engine, void (*callback)(void*), void* user_data) {
    // Without a view the callback is dropped, not kept for later, so it has to be set after the
    // controller has been created.
    if (engine->view) {
        engine->view->setNextFrameCallback(callback, user_data);
    }
}

ZelmoPluginRegistrarRef zelmo_engine_get_registrar_for_plugin(ZelmoEngineRef engine, const char* plugin_name) {
    // A name seen before gets its existing registrar back, and only the first request for it is
    // logged.
    for (const auto& registrar : engine->registrars) {
        if (registrar->pluginName == text(plugin_name)) {
            return registrar.get();
        }
    }
    StubLog::write("registrar " + text(plugin_name));
    engine->registrars.push_back(std::make_unique<ZelmoPluginRegistrarOpaque>(text(plugin_name)));
    return engine->registrars.back().get();
}

void zelmo_engine_resync_output_streams(void) { StubLog::write("output streams resynchronised"); }

ZelmoViewControllerRef zelmo_view_controller_create(int width, int height, ZelmoEngineRef engine) {
    // The controller takes ownership of the engine here, so the caller must not destroy the engine
    // separately afterwards.
    auto controller = new ZelmoViewControllerOpaque{std::unique_ptr<ZelmoEngineOpaque>(engine), nullptr};
    // Runs the engine as part of creation, so its "run" and "argument" lines come before "view
    // controller".
    zelmo_engine_run(engine);
    StubLog::write("view controller " + std::to_string(width) + "x" + std::to_string(height));
    if (!engine->options.noView) {
        controller->view = std::make_unique<ZelmoViewOpaque>(width, height, engine->options);
        engine->view = controller->view.get();
    }
    return controller;
}

ZelmoEngineRef zelmo_view_controller_get_engine(ZelmoViewControllerRef controller) { return controller->engine.get(); }

// Null with --no-view, while the controller itself is still returned; callers have to test the
// view separately.
ZelmoViewRef zelmo_view_controller_get_view(ZelmoViewControllerRef controller) { return controller->view.get(); }

void zelmo_view_controller_force_redraw(ZelmoViewControllerRef controller) {
    if (controller->view) {
        controller->view->requestPresent();
    }
}

bool zelmo_view_controller_handle_top_level_event(ZelmoViewControllerRef controller, void*, void* event,
                                                  intptr_t* result) {
    const MSG* message = static_cast<const MSG*>(event);
    // 0 stands for no claim, so message number 0 cannot be claimed. With --claim=0x10, message 16
    // is handled and logged as "claimed 16"; for other messages `result` is left untouched.
    if (controller->engine->options.claimedMessage == 0 || message->message != controller->engine->options.claimedMessage) {
        return false;
    }
    StubLog::write("claimed " + std::to_string(message->message));
    *result = 0;
    return true;
}

void zelmo_view_controller_destroy(ZelmoViewControllerRef controller) {
    delete controller;
    // Written after the deletion, so it follows whatever the view logs while it is being
    // destroyed.
    StubLog::write("engine destroyed");
}

// The view must not be null, so a controller made with --no-view has nothing to pass here.
void* zelmo_view_get_native_handle(ZelmoViewRef view) { return view->handle(); }

double zelmo_get_dpi_for_screen(void* screen) {
    UINT dpiX = 96;
    UINT dpiY = 96;
    // The result is not tested: if the call fails, as for an invalid monitor handle, the preset 96
    // is returned, which means 100% scaling.
    GetDpiForMonitor(static_cast<HMONITOR>(screen), MDT_EFFECTIVE_DPI, &dpiX, &dpiY);
    return dpiX;
}
