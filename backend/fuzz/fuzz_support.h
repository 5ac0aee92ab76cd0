#pragma once

#include "auth/key_store.h"
#include "http/request_authenticator.h"

#include <base/json.h>
#include <base/manual_clock.h>

#include <QByteArray>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace zelmo::gateway::fuzzing {

// What the targets share: a signing key in a throw-away folder, a fixed clock and an authenticator.
struct Keys {
    Keys();

    QTemporaryDir dir;
    KeyStore store;
    ManualClock clock;
    RequestAuthenticator authenticator;
};

// One per process, made on first use.
Keys& keys();

// Stops the run with `what` (libFuzzer keeps the input) when `condition` does not hold.
void require(bool condition, const char* what);

// Whether `body` is a JSON object whose members `keys` are all text: an error in a service's shape.
bool errorShape(const QByteArray& body, std::initializer_list<const char*> textKeys);

// The input cut at newlines into at most `count` parts (the last keeps the rest).
std::vector<QByteArray> parts(const uint8_t* data, size_t size, int count);

}  // namespace zelmo::gateway::fuzzing
