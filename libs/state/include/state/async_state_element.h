#pragma once

#include "state/async_value.h"
#include "state/ref.h"
#include "state/state_element.h"

#include <QCoroTask>

#include <exception>
#include <memory>
#include <utility>

namespace zelmo::state {

// The common part of the asynchronous kinds: the state a reload starts from, and delivery of a task's
// outcome to the build that started it.
template <class T>
class AsyncStateElement : public StateElement<AsyncValue<T>> {
protected:
    using StateElement<AsyncValue<T>>::StateElement;

    // A refresh and a changed input keep the previous result (data or error) visible, marked as
    // refreshing, so whatever shows it keeps its rows, position and edits while the new result loads.
    // Only a first build and a changed identity show loading.
    void enterLoading(BuildReason reason) {
        const auto& current = this->currentState();
        const bool keepPrevious = (reason == BuildReason::Refresh || reason == BuildReason::DependencyChanged) &&
                                  current && !current->isLoading();
        this->setState(keepPrevious ? current->asRefreshing() : AsyncValue<T>::loading());
    }

    void forgetPreviousResult() override { this->setState(AsyncValue<T>::loading()); }

    // Starts the task made by `makeTask` for the current build. `keepAlive` is whatever the task's
    // coroutine refers to (the builder, the notifier), kept until the task ends.
    template <class MakeTask>
    void load(MakeTask makeTask, std::shared_ptr<const void> keepAlive) {
        try {
            deliver(makeTask(), this->currentRef(), std::move(keepAlive));
        } catch (...) {
            this->setState(AsyncValue<T>::error(std::current_exception()));
        }
    }

private:
    // The Ref stays alive while the builder may still use it; a Ref no longer mounted means the build was
    // superseded, and its outcome is dropped.
    static QCoro::Task<> deliver(QCoro::Task<T> task, std::shared_ptr<Ref> ref, std::shared_ptr<const void> keepAlive) {
        AsyncValue<T> outcome;
        try {
            outcome = AsyncValue<T>::data(co_await task);
        } catch (...) {
            outcome = AsyncValue<T>::error(std::current_exception());
        }
        if (ProviderElement* owner = ref->mountedElement()) {
            static_cast<AsyncStateElement&>(*owner).setState(std::move(outcome));
        }
        keepAlive.reset();
    }
};

}  // namespace zelmo::state
