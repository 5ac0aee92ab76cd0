/*
 * Loads the application library, runs its entry point and ties it to the view and the plug-ins.
 * Two linked messengers form the bridge: the application talks through one, and the plug-ins'
 * registrars use the other. The application reaches back through the hooks in its context, to set
 * the root widget or to ask for closing. A root widget set before a view is attached waits in
 * m_pendingRoot.
 */
#include "engine/engine.h"

#include "engine/engine_view.h"

#include <QApplication>
#include <QEvent>
#include <QLibrary>
#include <QWidget>

namespace zelmo::engine {

Engine::Engine(Project project) : m_project(std::move(project)) {
    BinaryMessenger::link(m_platformMessenger, m_applicationMessenger);
    // The hooks capture `this`, so the context must not outlive the engine; the destructor resets
    // it explicitly.
    m_context = std::make_unique<AppContext>(
        m_applicationMessenger, Project::resolve(m_project.assetsPath()),
        AppContext::Hooks{[this](QWidget* widget) { setRootWidget(widget); },
                          [this] {
                              if (m_closeHandler) {
                                  m_closeHandler();
                              }
                          }});
}

Engine::~Engine() {
    // The application's widgets go before the plug-ins and the messengers they talk through.
    delete m_pendingRoot.data();
    m_context.reset();
    m_registrars.clear();
}

// A failure leaves its reason in m_error and m_running false, so a later call tries again; once
// running, further calls just give true.
bool Engine::run() {
    if (m_running) {
        return true;
    }
    QLibrary library(Project::resolve(m_project.applicationLibraryPath()));
    // Resolves every symbol at load time, so a missing one fails here with an error string and not
    // later in the middle of a call.
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library.load()) {
        m_error = library.errorString();
        return false;
    }
    const QByteArray entryName = m_project.effectiveEntryPoint().toUtf8();
    auto entry = reinterpret_cast<ZelmoAppEntryPoint>(library.resolve(entryName.constData()));
    if (!entry) {
        m_error = QStringLiteral("entry point %1 not found").arg(QString::fromUtf8(entryName));
        return false;
    }
    // Owns the bytes that argv points to. Both vectors die when run() returns, so the entry point
    // must copy any argument it wants to keep.
    std::vector<QByteArray> utf8;
    for (const QString& argument : m_project.entryArguments()) {
        utf8.push_back(argument.toUtf8());
    }
    std::vector<const char*> argv;
    for (const QByteArray& argument : utf8) {
        argv.push_back(argument.constData());
    }
    // The closing null is not counted: two arguments give a count of 2 and three pointers.
    argv.push_back(nullptr);
    // Set before the call, so that a nested run() from inside the entry point returns at once
    // instead of starting the application twice.
    m_running = true;
    const int result = entry(m_context->toRef(), static_cast<int>(utf8.size()), argv.data());
    if (result != 0) {
        m_running = false;
        m_error = QStringLiteral("entry point gave %1").arg(result);
    }
    return m_running;
}

// Gives the same registrar for the same name, creating it on first use. The registrars are held by
// pointer, so references handed out earlier stay valid as the list grows.
PluginRegistrar& Engine::registrarForPlugin(const QString& pluginName) {
    for (const auto& registrar : m_registrars) {
        if (registrar->pluginName() == pluginName) {
            return *registrar;
        }
    }
    m_registrars.push_back(std::make_unique<PluginRegistrar>(pluginName, m_platformMessenger));
    return *m_registrars.back();
}

QStringList Engine::registeredPlugins() const {
    QStringList names;
    for (const auto& registrar : m_registrars) {
        names << registrar->pluginName();
    }
    return names;
}

// Asks the registrars in the order they were created; the first one with a result ends the search.
std::optional<std::intptr_t> Engine::offerTopLevelEvent(void* window, QEvent* event) const {
    for (const auto& registrar : m_registrars) {
        if (auto result = registrar->offerTopLevelEvent(window, event)) {
            return result;
        }
    }
    return std::nullopt;
}

void Engine::attachView(EngineView* view) {
    m_view = view;
    QObject::connect(view, &EngineView::framePresented, view, [this] { onFramePresented(); });
    if (m_pendingRoot) {
        view->setContent(m_pendingRoot.data());
        // The view owns the widget from here on; whatever is still pending gets deleted by the
        // destructor or by the next setRootWidget.
        m_pendingRoot.clear();
    }
}

void Engine::setRootWidget(QWidget* widget) {
    if (m_view) {
        m_view->setContent(widget);
        return;
    }
    delete m_pendingRoot.data();
    m_pendingRoot = widget;
}

void Engine::onFramePresented() {
    // Taken out before it is called, so it runs for one frame only and may itself set a callback
    // for the next one.
    if (auto callback = std::exchange(m_nextFrame, nullptr)) {
        callback();
    }
}

void Engine::reloadSystemFonts() {
    // Text measured with the old fonts must be laid out again.
    if (m_view) {
        QEvent change(QEvent::ApplicationFontChange);
        QApplication::sendEvent(m_view.data(), &change);
        for (QWidget* child : m_view->findChildren<QWidget*>()) {
            QApplication::sendEvent(child, &change);
        }
        m_view->update();
    }
}

}  // namespace zelmo::engine
