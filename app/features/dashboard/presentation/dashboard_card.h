#pragma once

#include "state/provider_container.h"
#ifndef Q_MOC_RUN
#include "shared/widgets/shown_result.h"
#endif

#include <QWidget>

#include <functional>
#include <memory>
#include <type_traits>

namespace zelmo::routing {
class Router;
}

namespace zelmo {

// A titled dashboard card with a link at the right of its header, whose body follows its data: a
// placeholder while loading, the load error with "Retry", then the content.
class DashboardCard : public QWidget {
    Q_OBJECT
public:
    QWidget* body() const { return m_shown; }

protected:
    DashboardCard(const QString& title, const QString& linkText, const QString& linkPath, routing::Router& router,
                  int loadingHeight, QWidget* parent);

    void showLoading();
    void showError(std::function<void()> retry);
    void showContent(QWidget* content);

    // Shows `provider`'s state from now on, its data through `render`; "Retry" invalidates it. Reloads
    // that change nothing keep the body as it is.
    template <class P, class Render>
    void follow(state::ProviderContainer& container, const P& provider, Render render) {
        auto shown = std::make_shared<ShownResult<typename DataOf<std::decay_t<decltype(container.read(provider))>>::type>>();
        m_subscription = container.listen(
            provider,
            [this, &container, &provider, render, shown](const auto& value) {
                if (!shown->needsDrawing(value)) {
                    return;
                }
                if (value.isLoading()) {
                    showLoading();
                } else if (value.hasError()) {
                    showError([&container, &provider] { container.invalidate(provider); });
                } else {
                    showContent(render(value.value()));
                }
            },
            true);
    }

private:
    template <class Value>
    struct DataOf;
    template <class T>
    struct DataOf<state::AsyncValue<T>> {
        using type = T;
    };

    QWidget* m_slot;
    QWidget* m_shown = nullptr;
    int m_loadingHeight;
    state::ProviderSubscription m_subscription;
};

}  // namespace zelmo
