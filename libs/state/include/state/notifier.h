#pragma once

#include "state/async_value.h"
#include "state/notifier_base.h"
#include "state/ref.h"
#include "state/state_element.h"

#include <QCoroTask>

#include <stdexcept>
#include <utility>

namespace zelmo::state {

// A notifier whose state has type Stored: read with state(), replace with setState(), which notifies
// listeners when the value differs. After disposal setState does nothing.
template <class Stored>
class StatefulNotifier : public NotifierBase {
public:
    using State = Stored;

protected:
    const Stored& state() const {
        const auto& current = element().currentState();
        if (!current) {
            throw std::logic_error("notifier state read before its first build");
        }
        return *current;
    }
    void setState(Stored next) {
        if (isMounted()) {
            element().setState(std::move(next));
        }
    }

private:
    StateElement<Stored>& element() const {
        return static_cast<StateElement<Stored>&>(*ref().mountedElement());
    }
};

// Holds a state of type S built synchronously:
//     class CallFilterController : public Notifier<CallFilter> {
//     public:
//         CallFilter build(Ref&) override { return {}; }
//         void setDirection(Direction d) { setState(state().copyWith(d)); }
//     };
//     inline const NotifierProvider<CallFilterController> callFilterProvider{"callFilter"};
template <class S>
class Notifier : public StatefulNotifier<S> {
public:
    using Value = S;
    static constexpr bool isAsync = false;

    virtual S build(Ref& ref) = 0;
};

// Holds an AsyncValue<S> whose first value comes from a coroutine; methods may set loading/data/error.
template <class S>
class AsyncNotifier : public StatefulNotifier<AsyncValue<S>> {
public:
    using Value = S;
    static constexpr bool isAsync = true;

    virtual QCoro::Task<S> build(Ref& ref) = 0;
};

}  // namespace zelmo::state
