#pragma once

#include <exception>

namespace zelmo {

// What an await through whileAlive() throws when its owner went before the awaited work came back. The
// awaiting coroutine's handlers pass it on (`catch (const OwnerGone&) { throw; }` before any broader one),
// so none of its own code runs after that await: its task ends with this, whoever else awaits it goes on
// instead of waiting for ever, and awaiters of the same owner pass it on in turn.
class OwnerGone : public std::exception {
public:
    const char* what() const noexcept override { return "its owner is gone"; }
};

}  // namespace zelmo
