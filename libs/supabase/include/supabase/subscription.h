/*
 * Ties a registration's lifetime to an owner by wrapping the callback that ends it: the destructor
 * goes through cancel(), so an owner must keep the object for as long as it wants to listen.
 */
#pragma once

#include <functional>

namespace zelmo::supabase {

// Ends a listener registration when destroyed (or on cancel()). Move-only.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel();
    bool active() const { return static_cast<bool>(m_cancel); }

private:
    std::function<void()> m_cancel;
};

}  // namespace zelmo::supabase
