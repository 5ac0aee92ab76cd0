#include "main/marlinvox_app.h"

#include "core/notifications/toast_host.h"
#include "core/theme/theme_mode_controller.h"
#include "main/session_status_page.h"

#include "state/provider_container.h"

#include <QApplication>
#include <QVBoxLayout>

namespace zelmo {

MarlinVoxApp::MarlinVoxApp(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_toasts(new ToastHost(this)) {
    setWindowTitle(QString::fromLatin1(kTitle));
    ThemeModeController& theme = container.notifier(themeModeProvider);
    m_themeMode = container.listen(themeModeProvider, [&theme](ThemeMode) { theme.theme().applyTo(*qApp); }, true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SessionStatusPage(container));
}

}  // namespace zelmo
