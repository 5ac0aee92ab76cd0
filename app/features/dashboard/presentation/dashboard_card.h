#pragma once

#include "state/provider_container.h"
#ifndef Q_MOC_RUN
#include "shared/widgets/shown_result.h"
#endif

#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

namespace zelmo::routing {
class Router;
}

namespace zelmo {

class ReloadFailureLine;

// A titled dashboard card with a link at the right of its header, whose body follows its data: a
// placeholder while loading, the load error with "Retry", then the content. A reload that fails
// after the content was drawn keeps it, under a thin line saying so with "Retry".
class DashboardCard : public QWidget {
    Q_OBJECT
public:
    QWidget* body() const { return m_shown; }

protected:
    DashboardCard(const QString& title, const QString& linkText, const QString& linkPath, routing::Router& router,
                  int loadingHeight, QWidget* parent,
                  const QString& errorText = QStringLiteral("This dashboard data could not be loaded."));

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
                const auto retry = [&container, &provider] { container.invalidate(provider); };
                if (shown->needsDrawing(value)) {
                    if (value.isLoading()) {
                        showLoading();
                    } else if (value.hasError()) {
                        showError(retry);
                    } else {
                        showContent(render(value.value()));
                    }
                }
                showReloadFailure(shown->reloadFailure(), retry);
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

    void showReloadFailure(std::exception_ptr failure, std::function<void()> retry);

    QWidget* m_slot;
    QWidget* m_shown = nullptr;
    ReloadFailureLine* m_failureLine;
    int m_loadingHeight;
    QString m_errorText;
    state::ProviderSubscription m_subscription;
};

}  // namespace zelmo
