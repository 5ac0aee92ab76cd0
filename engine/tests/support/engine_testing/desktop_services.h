#pragma once

#include <QtGlobal>

// Tests that need a desktop service (a session bus with an unlocked keyring, a sound server, a
// display) run under scripts/with-desktop-services, which sets ZELMO_DESKTOP_SERVICES. Elsewhere
// they skip; under it a missing service is a failure, not a skip.
#define ZELMO_REQUIRE_SERVICE(variable)                                                          \
    do {                                                                                         \
        if (qEnvironmentVariableIsEmpty(variable)) {                                             \
            if (qEnvironmentVariableIsSet("ZELMO_DESKTOP_SERVICES")) {                           \
                FAIL() << variable << " is not set although desktop services were started";     \
            }                                                                                    \
            GTEST_SKIP() << "needs " << variable << ": run under scripts/with-desktop-services"; \
        }                                                                                        \
    } while (false)
