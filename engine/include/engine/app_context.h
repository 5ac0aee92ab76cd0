#pragma once

#include "engine/binary_messenger.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The application library exports one C function of this type (by default named
// "zelmo_app_main"). It runs on the UI thread, may start asynchronous work and return before that
// work ends, and gives 0 on success.
struct ZelmoAppContextOpaque;
extern "C" {
typedef int (*ZelmoAppEntryPoint)(ZelmoAppContextOpaque* context, int argc, const char* const* argv);
}

namespace zelmo::engine {

// What the engine lends the application: its end of the messenger, the root of what it shows, its
// assets, and a way to ask for the window to close.
class AppContext {
public:
    struct Hooks {
        std::function<void(QWidget*)> setRootWidget;
        std::function<void()> requestClose;
    };

    AppContext(BinaryMessenger& messenger, QString assetsPath, Hooks hooks);

    static AppContext& fromRef(ZelmoAppContextOpaque* ref) { return *reinterpret_cast<AppContext*>(ref); }
    ZelmoAppContextOpaque* toRef() { return reinterpret_cast<ZelmoAppContextOpaque*>(this); }

    BinaryMessenger& messenger() { return m_messenger; }
    // Parent of the application's long-lived objects; deleted when the engine shuts down, before
    // the plug-ins go.
    QObject* lifetime() { return &m_lifetime; }
    const QString& assetsPath() const { return m_assetsPath; }
    // Takes ownership; replaces (and deletes) the previous root.
    void setRootWidget(QWidget* widget) { m_hooks.setRootWidget(widget); }
    void requestClose() { m_hooks.requestClose(); }

private:
    BinaryMessenger& m_messenger;
    QString m_assetsPath;
    Hooks m_hooks;
    QObject m_lifetime;
};

}  // namespace zelmo::engine
