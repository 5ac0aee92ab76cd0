// The application library's entry point, called by the engine. The backend settings are compiled
// into this file alone (see zelmo_add_app_library), so changing them rebuilds only it.
#include "engine/app_context.h"
#include "main/app_config.h"
#include "main/entry_routine.h"

extern "C" __attribute__((visibility("default"))) int zelmo_app_main(ZelmoAppContextOpaque* context, int, const char* const*) {
    // The arguments are the host's command line; the application has no use for them.
    const zelmo::AppConfig config(QStringLiteral(ZELMO_SUPABASE_URL), QStringLiteral(ZELMO_SUPABASE_KEY));
    zelmo::EntryRoutine::run(zelmo::engine::AppContext::fromRef(context), config);
    return 0;
}
