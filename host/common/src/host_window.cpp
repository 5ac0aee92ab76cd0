/*
 * Runs the window's life cycle over the platform hooks and the engine's C interface. Opening
 * closes what was there, creates the native window, then starts an engine sized to its client
 * area. The controller pointer marks whether an engine is running: events and font changes are
 * passed on only while it is set.
 */
#include "host/host_window.h"

#include <utility>

namespace zelmo::host {

HostWindow::HostWindow(ZelmoProjectRef project, PluginRegistration registerPlugins)
    : m_project(project), m_registerPlugins(registerPlugins) {}

// The derived part is already gone here, so its destroyNativeWindow hook cannot be reached; a
// platform class takes down its own window.
HostWindow::~HostWindow() {
    onClosing();
    zelmo_project_destroy(m_project);
}

bool HostWindow::open(const std::string& title, const WindowGeometry& logical) {
    close();
    const WindowGeometry physical = logical.scaledForDpi(dpiAt(logical.x, logical.y));
    if (!createNativeWindow(title, physical)) {
        return false;
    }
    return onOpened();
}

void HostWindow::close() {
    onClosing();
    destroyNativeWindow();
}

bool HostWindow::onOpened() {
    const WindowGeometry client = clientArea();
    // The assignment below would overwrite the only pointer to a controller still alive.
    onClosing();
    m_controller = zelmo_view_controller_create(client.width, client.height, zelmo_engine_create(m_project));
    if (!m_controller) {
        return false;
    }
    ZelmoEngineRef engine = zelmo_view_controller_get_engine(m_controller);
    ZelmoViewRef view = zelmo_view_controller_get_view(m_controller);
    if (!engine || !view) {
        return false;
    }
    m_registerPlugins(engine);
    attachContent(zelmo_view_get_native_handle(view));
    // Set before the redraw, so that the frame it brings about cannot be missed.
    zelmo_engine_set_next_frame_callback(engine, &HostWindow::revealOnFirstFrame, this);
    zelmo_view_controller_force_redraw(m_controller);
    return true;
}

void HostWindow::onClosing() {
    if (m_controller) {
        // The member is cleared first, so events arriving during the destruction find no
        // controller.
        zelmo_view_controller_destroy(std::exchange(m_controller, nullptr));
    }
}

void HostWindow::revealOnFirstFrame(void* self) { static_cast<HostWindow*>(self)->reveal(); }

bool HostWindow::offerToEngine(void* window, void* event, intptr_t* result) {
    return m_controller && zelmo_view_controller_handle_top_level_event(m_controller, window, event, result);
}

void HostWindow::reloadFonts() {
    if (m_controller) {
        zelmo_engine_reload_system_fonts(zelmo_view_controller_get_engine(m_controller));
    }
}

void HostWindow::nativeWindowDestroyed() {
    onClosing();
    if (m_quitWhenClosed) {
        postQuit();
    }
}

}  // namespace zelmo::host
