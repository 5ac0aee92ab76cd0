#pragma once

#include <concepts>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>

namespace zelmo::state {

// The state of an asynchronous provider: loading, data or error. While a reload is in progress (a refresh
// or a changed input) the previous data or error stays available and isRefreshing() is true. The data is shared, never
// changed: copying a value (each refresh and each notification does) costs no copy of a large list.
template <class T>
class AsyncValue {
public:
    AsyncValue() = default;  // loading

    static AsyncValue loading() { return {}; }
    static AsyncValue data(T value) { return AsyncValue(std::move(value)); }
    static AsyncValue error(std::exception_ptr error) { return AsyncValue(std::move(error)); }

    // True only before the first result arrives (and after an identity change); a reload keeps the
    // previous result instead.
    bool isLoading() const { return std::holds_alternative<std::monostate>(m_result); }
    bool isRefreshing() const { return m_refreshing; }
    bool hasValue() const { return std::holds_alternative<Shared>(m_result); }
    bool hasError() const { return std::holds_alternative<std::exception_ptr>(m_result); }

    // The data; rethrows the error, and throws std::logic_error while loading.
    const T& value() const {
        if (hasError()) {
            std::rethrow_exception(std::get<std::exception_ptr>(m_result));
        }
        if (isLoading()) {
            throw std::logic_error("AsyncValue::value() called while loading");
        }
        return *std::get<Shared>(m_result);
    }
    std::optional<T> valueOrNull() const {
        return hasValue() ? std::optional<T>(*std::get<Shared>(m_result)) : std::nullopt;
    }
    std::exception_ptr error() const {
        return hasError() ? std::get<std::exception_ptr>(m_result) : std::exception_ptr();
    }

    // The same result marked as being reloaded. A value still loading stays loading.
    AsyncValue asRefreshing() const {
        AsyncValue copy = *this;
        copy.m_refreshing = !isLoading();
        return copy;
    }

    // Calls data(const T&), error(std::exception_ptr) or loading(). A refreshing value goes to data or
    // error, so the previous result stays on screen while it reloads.
    template <class OnData, class OnError, class OnLoading>
    decltype(auto) when(OnData&& onData, OnError&& onError, OnLoading&& onLoading) const {
        if (hasValue()) {
            return std::forward<OnData>(onData)(*std::get<Shared>(m_result));
        }
        if (hasError()) {
            return std::forward<OnError>(onError)(std::get<std::exception_ptr>(m_result));
        }
        return std::forward<OnLoading>(onLoading)();
    }

    bool operator==(const AsyncValue& other) const
        requires std::equality_comparable<T>
    {
        if (m_refreshing != other.m_refreshing || m_result.index() != other.m_result.index()) {
            return false;
        }
        if (hasValue()) {
            const Shared& mine = std::get<Shared>(m_result);
            const Shared& theirs = std::get<Shared>(other.m_result);
            return mine == theirs || *mine == *theirs;
        }
        return m_result == other.m_result;
    }

private:
    using Shared = std::shared_ptr<const T>;

    explicit AsyncValue(T value) : m_result(std::in_place_type<Shared>, std::make_shared<const T>(std::move(value))) {}
    explicit AsyncValue(std::exception_ptr error) : m_result(std::move(error)) {}

    std::variant<std::monostate, Shared, std::exception_ptr> m_result;
    bool m_refreshing = false;
};

}  // namespace zelmo::state
