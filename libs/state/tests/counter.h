#pragma once

#include "state/notifier.h"
#include "state/notifier_provider.h"

namespace zelmo::state::test {

// A source of changes for tests: a notifier holding an int that tests set directly.
class Counter : public Notifier<int> {
public:
    int build(Ref&) override { return 0; }
    void set(int value) { setState(value); }
};

}  // namespace zelmo::state::test
