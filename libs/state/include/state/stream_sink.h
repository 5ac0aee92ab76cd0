#pragma once

#include "state/async_value.h"
#include "state/ref.h"
#include "state/state_element.h"

#include <exception>
#include <memory>
#include <utility>

namespace zelmo::state {

// Where a stream provider's builder pushes events. Cheap to copy into signal handlers; events pushed after
// the build that made the sink has ended (rebuild or disposal) are dropped.
template <class T>
class StreamSink {
public:
    explicit StreamSink(std::weak_ptr<Ref> ref) : m_ref(std::move(ref)) {}

    void add(T value) const { push(AsyncValue<T>::data(std::move(value))); }
    void addError(std::exception_ptr error) const { push(AsyncValue<T>::error(std::move(error))); }
    bool isActive() const { return target() != nullptr; }

private:
    StateElement<AsyncValue<T>>* target() const {
        const auto ref = m_ref.lock();
        return ref ? static_cast<StateElement<AsyncValue<T>>*>(ref->mountedElement()) : nullptr;
    }
    void push(AsyncValue<T> event) const {
        if (auto* element = target()) {
            element->setState(std::move(event));
        }
    }

    std::weak_ptr<Ref> m_ref;
};

}  // namespace zelmo::state
