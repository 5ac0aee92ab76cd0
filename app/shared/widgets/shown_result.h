#pragma once

#include "state/async_value.h"

#include <concepts>
#include <functional>
#include <optional>

namespace zelmo {

// What a widget last drew of an asynchronous provider, to tell a reload that changes nothing on screen from
// one that does. Rows, scroll position, selection, open editors and menus live in the drawn widgets, so
// they are drawn again only when needed:
// - a reload in progress keeps what is drawn (the previous data or error);
// - a reload that brings data equal to those drawn changes nothing;
// - a failed reload keeps the data drawn before;
// - the first result, other data, and plain loading (another user signed in: nothing of the previous one
//   may stay) are drawn.
template <class T>
class ShownResult {
public:
    // Whether two data look the same on screen.
    using Same = std::function<bool(const T&, const T&)>;

    // Data are compared by their equality, or never alike when they have none.
    ShownResult() = default;
    // Data are compared by `same`, for data whose equality leaves out what the widget shows.
    explicit ShownResult(Same same) : m_same(std::move(same)) {}

    // Whether `next` must be drawn; if so it becomes the drawn result.
    bool needsDrawing(const state::AsyncValue<T>& next) {
        if (m_drawn && !next.isLoading()) {
            if (next.isRefreshing() || (m_drawn->hasValue() && next.hasError()) || equalsDrawn(next)) {
                return false;
            }
        } else if (m_drawn && m_drawn->isLoading()) {
            return false;  // still loading
        }
        m_drawn = next;
        return true;
    }

    // Whether data were drawn: the page then keeps them through every reload.
    bool hasDrawnData() const { return m_drawn && m_drawn->hasValue(); }
    // The next result is drawn whatever it holds, e.g. after the page dropped what it showed.
    void forget() { m_drawn.reset(); }

private:
    bool equalsDrawn(const state::AsyncValue<T>& next) const {
        if (m_same) {
            return m_drawn->hasValue() && next.hasValue() && m_same(m_drawn->value(), next.value());
        }
        if constexpr (std::equality_comparable<T>) {
            return *m_drawn == next;
        } else {
            return false;
        }
    }

    Same m_same;
    std::optional<state::AsyncValue<T>> m_drawn;
};

}  // namespace zelmo
