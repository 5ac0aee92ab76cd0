#pragma once

#include <QCoroTask>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zelmo::supabase {

// Runs one piece of async work at a time: callers arriving while it runs wait for that run and get
// its outcome (value or exception) instead of starting another.
template <typename T>
class SingleFlight {
public:
    SingleFlight() = default;
    SingleFlight(const SingleFlight&) = delete;
    SingleFlight& operator=(const SingleFlight&) = delete;

    QCoro::Task<T> run(std::function<QCoro::Task<T>()> work) {
        // (named awaiters and no temporaries around co_await: GCC 12 mishandles them in coroutines)
        if (std::shared_ptr<Flight> joined = *m_slot) {
            Waiter waiter{joined};
            co_await waiter;
            co_return joined->outcome();
        }
        // Only the slot and the flight are used after the first suspension: the owner may be gone.
        const auto slot = m_slot;
        auto flight = std::make_shared<Flight>();
        *slot = flight;
        try {
            flight->value = co_await work();
        } catch (...) {
            flight->error = std::current_exception();
        }
        if (*slot == flight) {
            slot->reset();
        }
        std::vector<std::coroutine_handle<>> waiters;
        waiters.swap(flight->waiters);
        for (const std::coroutine_handle<> waiter : waiters) {
            waiter.resume();
        }
        co_return flight->outcome();
    }

private:
    struct Flight {
        std::optional<T> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;

        T outcome() const {
            if (error) {
                std::rethrow_exception(error);
            }
            return *value;
        }
    };

    struct Waiter {
        std::shared_ptr<Flight> flight;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { flight->waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };

    std::shared_ptr<std::shared_ptr<Flight>> m_slot = std::make_shared<std::shared_ptr<Flight>>();
};

}  // namespace zelmo::supabase
