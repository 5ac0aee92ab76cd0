#pragma once

#include "engine/app_context.h"
#include "engine/binary_messenger.h"
#include "engine/plugin_registrar.h"
#include "engine/project.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace zelmo::engine {

class EngineView;

// Runs the application library: loads it, calls its entry point with an AppContext, and carries
// the messages between it and the plug-ins. The library stays loaded for the life of the process
// (code of it may still be referenced by queued events when the engine goes).
class Engine {
public:
    explicit Engine(Project project);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Loads the library and calls its entry point. False, with errorString(), when the library or
    // the entry point cannot be found or the entry point gives a non-zero result.
    bool run();
    bool isRunning() const { return m_running; }
    const QString& errorString() const { return m_error; }
    const Project& project() const { return m_project; }

    BinaryMessenger& platformMessenger() { return m_platformMessenger; }
    BinaryMessenger& applicationMessenger() { return m_applicationMessenger; }

    PluginRegistrar& registrarForPlugin(const QString& pluginName);
    QStringList registeredPlugins() const;
    std::optional<std::intptr_t> offerTopLevelEvent(void* window, QEvent* event) const;

    // The surface the application draws into; the view controller owns it.
    void attachView(EngineView* view);
    void setNextFrameCallback(std::function<void()> callback) { m_nextFrame = std::move(callback); }
    void reloadSystemFonts();

    // Set by the view controller so that the application's close request reaches the window.
    void setCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }

private:
    void setRootWidget(QWidget* widget);
    void onFramePresented();

    Project m_project;
    BinaryMessenger m_platformMessenger;
    BinaryMessenger m_applicationMessenger;
    std::vector<std::unique_ptr<PluginRegistrar>> m_registrars;
    std::unique_ptr<AppContext> m_context;
    QPointer<EngineView> m_view;
    QPointer<QWidget> m_pendingRoot;
    std::function<void()> m_nextFrame;
    std::function<void()> m_closeHandler;
    QStringList m_argumentStorage;
    bool m_running = false;
    QString m_error;
};

}  // namespace zelmo::engine
