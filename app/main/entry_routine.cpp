#include "main/entry_routine.h"

#include "core/theme/theme_controller.h"
#include "engine/app_context.h"
#include "main/app_config.h"
#include "main/setup_required_app.h"
#include "main/starting_page.h"
#include "platform/preferences_store.h"

#include <QApplication>
#include <QPalette>

namespace zelmo {
namespace {

// Owns the application's long-lived services for the life of the engine.
class AppServices : public QObject {
public:
    explicit AppServices(QObject* parent, bool systemPrefersDark)
        : QObject(parent), theme(preferences, [systemPrefersDark] { return systemPrefersDark; }, this) {}

    PreferencesStore preferences;
    ThemeController theme;
};

}  // namespace

QCoro::Task<> EntryRoutine::run(engine::AppContext& context, const AppConfig& config) {
    if (!config.isConfigured()) {
        context.setRootWidget(new SetupRequiredApp(config));
        co_return;
    }
    // The platform palette still shows the system's preference until the first theme is applied.
    const bool systemPrefersDark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    auto* services = new AppServices(context.lifetime(), systemPrefersDark);
    auto apply = [services] { services->theme.theme().applyTo(*qApp); };
    apply();
    QObject::connect(&services->theme, &ThemeController::modeChanged, services, apply);
    // The backend client, the provider container and the router take over from here.
    context.setRootWidget(new StartingPage);
}

}  // namespace zelmo
