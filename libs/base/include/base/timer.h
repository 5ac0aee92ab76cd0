#pragma once

namespace zelmo {

// A scheduled callback. Destroying the handle cancels it, so a timer never outlives its owner.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

}  // namespace zelmo
