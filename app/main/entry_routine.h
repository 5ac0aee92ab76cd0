#pragma once

#include "main/app_config.h"
#include "main/backend_setup.h"

#include <QCoroTask>

namespace zelmo {

namespace engine {
class AppContext;
}

// What the application does when the engine starts it: an unconfigured build shows the
// setup-required page and nothing else starts; a configured one starts the backend client and
// shows the application.
class EntryRoutine {
public:
    // With the process-wide backend client.
    static QCoro::Task<> run(engine::AppContext& context, AppConfig config);
    static QCoro::Task<> run(engine::AppContext& context, AppConfig config, BackendSetup backend);
};

}  // namespace zelmo
