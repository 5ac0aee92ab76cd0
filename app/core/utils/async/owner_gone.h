#pragma once

#include <exception>

namespace zelmo {

// What a task awaited through whileAlive() ends with when its owner went before the awaited work came
// back: the rest of its body was never run. Whoever else awaits such a task gets this instead of waiting
// for ever; awaiters of the same owner pass it on without running any of their own code.
class OwnerGone : public std::exception {
public:
    const char* what() const noexcept override { return "its owner is gone"; }
};

}  // namespace zelmo
