#pragma once

#include "core/errors/app_failure.h"
#include "testing/await.h"

#include <QCoroTask>
#include <QString>

#include <exception>

namespace zelmo::test {

// The message of the AppFailure `task` fails with; empty when it succeeds.
template <class T>
QString failureOf(QCoro::Task<T> task) {
    try {
        zelmo::testing::await(std::move(task));
    } catch (const AppFailure& failure) {
        return failure.message();
    } catch (const std::exception& error) {
        return QStringLiteral("not an AppFailure: ") + QString::fromUtf8(error.what());
    }
    return {};
}

}  // namespace zelmo::test
