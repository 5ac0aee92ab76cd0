#pragma once

#include <QHttpServer>

namespace zelmo::telsim {

class ProviderApi;

// The control port's routes for setting up the provider account and scripting its API:
//   GET  /provider/account   the account's state (secrets masked)
//   PUT  /provider/account   replaces the account's state with the body (an object); answers it
//   POST /provider/script    scripts the next requests to a path, as POST /provider/failures on the
//                            API's port: {"path", "count", "status", "detail", "delay_ms",
//                            "apply_late", "drop"}; 201
//   POST /provider/reset     forgets the requests received and the scripts not yet used; 204
class ProviderControlRoutes {
public:
    ProviderControlRoutes() = delete;
    static void add(QHttpServer& http, ProviderApi& provider);
};

}  // namespace zelmo::telsim
