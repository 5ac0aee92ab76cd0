#pragma once

#include "state/async_value.h"

#include <concepts>
#include <exception>
#include <functional>
#include <optional>
#include <variant>

namespace zelmo {

// What a widget last drew of an asynchronous provider, to tell a reload that changes nothing on screen from
// one that does. Rows, scroll position, selection, open editors and menus live in the drawn widgets, so
// they are drawn again only when needed:
// - a reload in progress keeps what is drawn (the previous data or error);
// - a reload that brings data equal to those drawn changes nothing;
// - a failed reload of the same query keeps the data drawn before and is kept as reloadFailure(), for the
//   page to say so (ReloadFailureLine) until data come again;
// - a failed load of another query (a changed filter or search) is drawn: the rows of the previous query
//   must not pass for the new one's;
// - the first result, other data, and plain loading (another user signed in: nothing of the previous one
//   may stay) are drawn.
template <class T, class Query = std::monostate>
class ShownResult {
public:
    // Whether two data look the same on screen.
    using Same = std::function<bool(const T&, const T&)>;
    // What the page asks for now (its filter and search, e.g. a tuple of them): data belong to the query
    // they came under.
    using QueryOf = std::function<Query()>;

    // Data are compared by their equality, or never alike when they have none; one query throughout.
    ShownResult() = default;
    // Data are compared by `same`, for data whose equality leaves out what the widget shows.
    explicit ShownResult(Same same, QueryOf query = {}) : m_same(std::move(same)), m_query(std::move(query)) {}
    // Data are compared by their equality and belong to `query`.
    explicit ShownResult(QueryOf query) : m_query(std::move(query)) {}

    // Whether `next` must be drawn; if so it becomes the drawn result.
    bool needsDrawing(const state::AsyncValue<T>& next) {
        const Query query = m_query ? m_query() : Query();
        if (m_drawn && !next.isLoading()) {
            if (next.isRefreshing()) {
                return false;
            }
            if (m_drawn->hasValue() && next.hasError() && query == m_drawnQuery) {
                m_reloadFailure = next.error();
                return false;
            }
            if (next.hasValue()) {
                m_reloadFailure = nullptr;
            }
            if (equalsDrawn(next)) {
                m_drawnQuery = query;  // the same rows now answer this query too
                if (m_rowsQuery) {
                    m_rowsQuery = query;
                }
                return false;
            }
        } else if (m_drawn && m_drawn->isLoading()) {
            return false;  // still loading
        }
        m_drawn = next;
        m_drawnQuery = query;
        m_reloadFailure = nullptr;
        m_anotherQuery = false;
        if (next.hasValue()) {
            m_anotherQuery = m_rowsQuery.has_value() && !(*m_rowsQuery == query);
            m_rowsQuery = query;
        }
        return true;
    }

    // Whether the data just drawn answer another query than the data drawn before them: a page then
    // shows them from their first row rather than where the previous query's rows were scrolled.
    bool drewAnotherQuery() const { return m_anotherQuery; }

    // Whether data were drawn: the page then keeps them through every reload of the same query.
    bool hasDrawnData() const { return m_drawn && m_drawn->hasValue(); }
    // Why the last reload failed while the data drawn before stay; null when it did not.
    std::exception_ptr reloadFailure() const { return m_reloadFailure; }
    // The next result is drawn whatever it holds, e.g. after the page dropped what it showed.
    void forget() {
        m_drawn.reset();
        m_reloadFailure = nullptr;
        m_rowsQuery.reset();
        m_anotherQuery = false;
    }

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
    QueryOf m_query;
    std::optional<state::AsyncValue<T>> m_drawn;
    Query m_drawnQuery{};
    // The query of the data drawn last (loading and failures in between do not count).
    std::optional<Query> m_rowsQuery;
    bool m_anotherQuery = false;
    std::exception_ptr m_reloadFailure;
};

}  // namespace zelmo
