#pragma once

#include "state/provider.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <vector>

namespace zelmo::state::test {

// Providers that log their builds and disposals: "+name" when built, "-name" when disposed.
class ProviderLog : public ::testing::Test {
protected:
    // `name` watches each of `inputs` and adds up their values.
    Provider<int> logged(const QString& name, std::vector<const Provider<int>*> inputs = {}, Lifetime lifetime = {}) {
        return Provider<int>(name, [this, name, inputs](Ref& ref) {
            log << "+" + name;
            ref.onDispose([this, name] { log << "-" + name; });
            int sum = 0;
            for (const auto* input : inputs) {
                sum += ref.watch(*input);
            }
            return sum;
        }, lifetime);
    }

    QStringList log;
};

}  // namespace zelmo::state::test
