/*
 * Chooses between the setup page and a full start, depending on whether both settings are present.
 */
#include "main/entry_routine.h"

#include "engine/app_context.h"
#include "core/utils/locale/app_locale.h"
#include "main/app_config.h"
#include "main/app_startup.h"
#include "main/setup_required_app.h"

namespace zelmo {

QCoro::Task<> EntryRoutine::run(engine::AppContext& context, AppConfig config) {
    return run(context, std::move(config), BackendSetup::processWide(context.messenger()));
}

QCoro::Task<> EntryRoutine::run(engine::AppContext& context, AppConfig config, BackendSetup backend) {
    // Runs before either branch creates a widget.
    AppLocale::pin();
    if (!config.isConfigured()) {
        context.setRootWidget(new SetupRequiredApp(config));
        co_return;
    }
    // Not deleted here: AppStartup makes the context's lifetime object its parent.
    auto* startup = new AppStartup(context, config, std::move(backend));
    QCoro::Task<> starting = startup->start();
    co_await std::move(starting);
}

}  // namespace zelmo
