// The application library's entry point, called by the engine.
#include "engine/app_context.h"
#include "main/app_config.h"
#include "main/entry_routine.h"

extern "C" __attribute__((visibility("default"))) int zelmo_app_main(ZelmoAppContextOpaque* context, int, const char* const*) {
    // The arguments are the host's command line; the application has no use for them.
    zelmo::EntryRoutine::run(zelmo::engine::AppContext::fromRef(context), zelmo::AppConfig::build());
    return 0;
}
