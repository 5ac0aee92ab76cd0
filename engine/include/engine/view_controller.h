#pragma once

#include "engine/engine.h"
#include "engine/engine_view.h"

#include <QPointer>

#include <memory>

namespace zelmo::engine {

// Owns an engine and the view it draws into. Destroying the controller deletes the view (with the
// application's widgets) and then shuts the engine down.
class ViewController {
public:
    // Runs the engine if it has not run. engine() is null afterwards when it could not run.
    ViewController(int width, int height, std::unique_ptr<Engine> engine);
    ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    Engine* engine() const { return m_engine.get(); }
    EngineView* view() const { return m_view; }

    void forceRedraw();
    std::optional<std::intptr_t> handleTopLevelEvent(void* window, QEvent* event) const;

private:
    QPointer<EngineView> m_view;
    std::unique_ptr<Engine> m_engine;
};

}  // namespace zelmo::engine
