#pragma once

#include "engine_embedder.h"
#include "host/window_geometry.h"

#include <string>

namespace zelmo::host {

// The host's main window, whatever the platform: opens a hidden native window scaled for its
// screen, puts the engine's view in it, registers the plug-ins, and shows it with the
// application's first frame. Platforms supply the native window through the protected hooks;
// everything else goes through the engine's C interface only, so every host shares this logic.
class HostWindow {
public:
    using PluginRegistration = void (*)(ZelmoEngineRef engine);

    // Takes ownership of the project; each opening starts a fresh engine from it.
    HostWindow(ZelmoProjectRef project, PluginRegistration registerPlugins);
    virtual ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    // `logical` in 96-DPI units. False when the native window cannot be created or the engine
    // cannot give a view; the window is then never shown.
    bool open(const std::string& title, const WindowGeometry& logical);
    void close();
    void setQuitWhenClosed(bool quit) { m_quitWhenClosed = quit; }

protected:
    // Hooks for the platform.
    virtual double dpiAt(int x, int y) const = 0;
    virtual bool createNativeWindow(const std::string& title, const WindowGeometry& physical) = 0;
    virtual WindowGeometry clientArea() const = 0;
    virtual void attachContent(void* content) = 0;
    virtual void reveal() = 0;
    virtual void destroyNativeWindow() = 0;
    virtual void postQuit() = 0;

    // For the platform's event handling.
    // Gives true (and *result) when the engine or a plug-in handled the event.
    bool offerToEngine(void* window, void* event, intptr_t* result);
    void reloadFonts();
    // The native window is gone (closed by the user or by the application).
    void nativeWindowDestroyed();

private:
    bool onOpened();
    void onClosing();
    static void revealOnFirstFrame(void* self);

    ZelmoProjectRef m_project;
    PluginRegistration m_registerPlugins;
    ZelmoViewControllerRef m_controller = nullptr;
    bool m_quitWhenClosed = false;
};

}  // namespace zelmo::host
