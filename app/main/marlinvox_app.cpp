#include "main/marlinvox_app.h"

#include "core/notifications/toast_host.h"
#include "core/router/app_router.h"
#include "core/theme/theme_mode_controller.h"
#include "core/theme/theme_transition.h"
#include "features/softphone/presentation/softphone_provider_host.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/auth_busy_overlay.h"

#include "routing/router_view.h"
#include "state/provider_container.h"

#include <QApplication>
#include <QVBoxLayout>

namespace zelmo {

MarlinVoxApp::MarlinVoxApp(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_router(container.read(appRouterProvider)), m_toasts(new ToastHost(this)) {
    setWindowTitle(QString::fromLatin1(kTitle));
    ThemeModeController& theme = container.notifier(themeModeProvider);
    m_themeMode = container.listen(
        themeModeProvider,
        [this, &theme, clock = container.read(uiClockProvider)](ThemeMode) {
            ThemeTransition::run(*this, [&theme] { theme.theme().applyTo(*qApp); }, *clock);
        },
        true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The busy cover lies over every page, the splash and login pages included, and the softphone
    // host around it all.
    layout->addWidget(
        new SoftphoneProviderHost(container, new AuthBusyOverlay(container, new routing::RouterView(*m_router)), this));
}

}  // namespace zelmo
