#pragma once

#include <QCoroTask>

namespace zelmo {

namespace engine {
class AppContext;
}
class AppConfig;

// What the application does when the engine starts it: an unconfigured build shows the
// setup-required page and nothing else starts; a configured one applies the user's theme and
// shows the application.
class EntryRoutine {
public:
    static QCoro::Task<> run(engine::AppContext& context, const AppConfig& config);
};

}  // namespace zelmo
