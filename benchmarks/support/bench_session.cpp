/*
 * Brings a benchmark to its starting point: sign-in is awaited and then confirmed from the session
 * state, and the widget under test fills a bare window.
 */
#include "bench_session.h"

#include "bench_backend.h"
#include "bench_figures.h"

#include "features/auth/application/session_controller.h"

#include "state/provider_container.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include <QVBoxLayout>
#include <QWidget>

namespace zelmo::bench {

bool signInAs(state::ProviderContainer& container, const QString& email) {
    testing::await(container.notifier(sessionControllerProvider).signIn(email, BenchBackend::password(email)));
    return testing::pumpUntil([&] { return container.read(sessionControllerProvider).isActive(); }, 10000);
}

void showAlone(QWidget& window, QWidget* content, QSize size) {
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes `window` the parent of `content`, so the window deletes it.
    layout->addWidget(content);
    window.resize(size);
    window.show();
    frame();
}

}  // namespace zelmo::bench
