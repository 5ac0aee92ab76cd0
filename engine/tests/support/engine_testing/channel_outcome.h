#pragma once

#include "engine/channel_error.h"

#include <QCborValue>
#include <QCoroTask>

#include <optional>

namespace zelmo::engine::testing {

// The settled result of a channel call: its value or its error. waitFor alone would lose a thrown
// error (and never return), so calls are settled through this.
struct Outcome {
    QCborValue value;
    std::optional<ChannelError> error;

    bool ok() const { return !error.has_value(); }
    QString errorCode() const { return error ? error->code() : QString(); }
};

inline QCoro::Task<Outcome> capture(QCoro::Task<QCborValue> task) {
    Outcome outcome;
    try {
        outcome.value = co_await task;
    } catch (const ChannelError& error) {
        outcome.error = error;
    }
    co_return outcome;
}

inline Outcome settle(QCoro::Task<QCborValue> task) { return QCoro::waitFor(capture(std::move(task))); }

}  // namespace zelmo::engine::testing
