#pragma once

#include "engine/app_context.h"
#include "engine/binary_messenger.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace zelmo::test {

// An engine context that keeps the root widget the application hands over and counts its requests
// to close the window. The user's preferences start empty in a folder of its own, so tests running
// side by side never share them.
struct FakeEngine {
    FakeEngine() { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, preferences.path()); }

    template <class W>
    W* rootAs() const {
        return qobject_cast<W*>(root.get());
    }

    QTemporaryDir preferences;
    engine::BinaryMessenger messenger;
    std::unique_ptr<QWidget> root;
    int closeRequests = 0;
    engine::AppContext context{messenger, QString(),
                               {[this](QWidget* widget) { root.reset(widget); }, [this] { ++closeRequests; }}};
};

}  // namespace zelmo::test
