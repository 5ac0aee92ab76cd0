#ifndef ZELMO_ENGINE_EMBEDDER_H
#define ZELMO_ENGINE_EMBEDDER_H

/*
 * The operations a host program needs from the UI engine. Plain C so that every host (the Qt program
 * on Linux, the Win32 program) drives the engine the same way. Handles are opaque; a host never sees
 * the engine's C++ types.
 *
 * Ownership: a project is copied by zelmo_engine_create, so the caller destroys its own project. A
 * view controller takes ownership of the engine it is created for; destroying the controller shuts
 * the engine down.
 *
 * What the untyped handles are, per platform:
 *   handle                     this platform (Qt)   Win32
 *   view's native handle       QWidget*             HWND of a WS_CHILD window, owned by the engine
 *                                                   until the host attaches it to its own window
 *   top-level window event     QEvent*              MSG* carrying hwnd, message, wParam and lParam
 *   screen                     QScreen*             HMONITOR
 */

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ZelmoProjectOpaque* ZelmoProjectRef;
typedef struct ZelmoEngineOpaque* ZelmoEngineRef;
typedef struct ZelmoViewControllerOpaque* ZelmoViewControllerRef;
typedef struct ZelmoViewOpaque* ZelmoViewRef;
typedef struct ZelmoPluginRegistrarOpaque* ZelmoPluginRegistrarRef;

/* Paths may be relative; they are resolved against the folder of the running program. */
typedef struct {
    const char* assets_path;
    const char* icu_data_path;
    const char* application_library_path;
} ZelmoProjectPaths;

/* The description of the default layout: "<data_folder>/<assets>", "<data_folder>/icudtl.dat" and
 * "<data_folder>/app.so", with no entry point set and no arguments. */
ZelmoProjectRef zelmo_project_create_for_data_folder(const char* data_folder);
ZelmoProjectRef zelmo_project_create(const ZelmoProjectPaths* paths);
/* NULL or "" selects the application library's default entry point. */
void zelmo_project_set_entry_point(ZelmoProjectRef project, const char* entry_point);
/* Arguments are UTF-8; they are copied. */
void zelmo_project_set_entry_arguments(ZelmoProjectRef project, int argc, const char* const* argv);
void zelmo_project_destroy(ZelmoProjectRef project);

/* Creates an engine that has not run yet; zelmo_engine_run loads the application library and calls
 * its entry point. A view controller runs an engine that has not run yet. */
ZelmoEngineRef zelmo_engine_create(ZelmoProjectRef project);
bool zelmo_engine_run(ZelmoEngineRef engine);
/* Only for an engine that no view controller owns. */
void zelmo_engine_destroy(ZelmoEngineRef engine);
void zelmo_engine_reload_system_fonts(ZelmoEngineRef engine);
/* Called once, with user_data, after the next frame the engine presents. */
void zelmo_engine_set_next_frame_callback(ZelmoEngineRef engine, void (*callback)(void* user_data),
                                          void* user_data);
/* Registration order is kept; a name asked for twice gives the same registrar. */
ZelmoPluginRegistrarRef zelmo_engine_get_registrar_for_plugin(ZelmoEngineRef engine, const char* plugin_name);
/* Re-binds the engine's standard output and error after the host attached a console. */
void zelmo_engine_resync_output_streams(void);

/* Sizes are physical pixels. Gives NULL when the engine cannot run; the engine is then destroyed. */
ZelmoViewControllerRef zelmo_view_controller_create(int width, int height, ZelmoEngineRef engine);
ZelmoEngineRef zelmo_view_controller_get_engine(ZelmoViewControllerRef controller);
ZelmoViewRef zelmo_view_controller_get_view(ZelmoViewControllerRef controller);
void zelmo_view_controller_force_redraw(ZelmoViewControllerRef controller);
/* Offers a top-level window event (a QEvent*, or on Win32 a MSG*) to the engine and its plug-ins.
 * Gives true, with *result set, when one of them handled it. */
bool zelmo_view_controller_handle_top_level_event(ZelmoViewControllerRef controller, void* window, void* event,
                                                  intptr_t* result);
void zelmo_view_controller_destroy(ZelmoViewControllerRef controller);

/* The native handle of the view: a QWidget*, or on Win32 the view's child HWND. */
void* zelmo_view_get_native_handle(ZelmoViewRef view);

/* Dots per inch of a screen (a QScreen*, or on Win32 an HMONITOR), 96 being unscaled. */
double zelmo_get_dpi_for_screen(void* screen);

#ifdef __cplusplus
}
#endif

#endif
