/*
 * Owns a view and its engine and starts the application inside that view. If the start fails, the
 * engine is dropped, and a null engine() tells the creator so.
 */
#include "engine/view_controller.h"

#include <QDebug>

namespace zelmo::engine {

ViewController::ViewController(int width, int height, std::unique_ptr<Engine> engine)
    : m_view(new EngineView), m_engine(std::move(engine)) {
    m_view->resize(width, height);
    // Attached before run(), so a root widget set by the entry point goes straight into the view.
    m_engine->attachView(m_view);
    m_engine->setCloseHandler([view = m_view] {
        if (view) {
            view->window()->close();
        }
    });
    if (!m_engine->run()) {
        qWarning().noquote() << "engine could not start the application:" << m_engine->errorString();
        m_engine.reset();
    }
}

ViewController::~ViewController() {
    // The content goes first, while the messengers it may use still exist.
    delete m_view.data();
    m_engine.reset();
}

void ViewController::forceRedraw() {
    if (m_view) {
        m_view->scheduleFrame();
    }
}

std::optional<std::intptr_t> ViewController::handleTopLevelEvent(void* window, QEvent* event) const {
    return m_engine ? m_engine->offerTopLevelEvent(window, event) : std::nullopt;
}

}  // namespace zelmo::engine
