#pragma once

#include "state/async_value.h"
#include "state/provider.h"
#include "state/provider_base.h"
#include "state/provider_key.h"
#include "state/ref.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace zelmo::state {

namespace detail {

// What a projection makes of a source's state: of the data only, for an asynchronous source.
template <class S, class F>
struct Projection {
    using Result = std::decay_t<std::invoke_result_t<const F&, const S&>>;
    static constexpr bool isAsync = false;
};
template <class T, class F>
struct Projection<AsyncValue<T>, F> {
    using Result = AsyncValue<std::decay_t<std::invoke_result_t<const F&, const T&>>>;
    static constexpr bool isAsync = true;
};

// A selection is identified by its source together with the type of its projection.
class SourceArgument final : public FamilyArgument {
public:
    explicit SourceArgument(ProviderKey source) : m_source(std::move(source)) {}

    std::size_t hash() const override { return m_source.hash(); }
    bool equals(const FamilyArgument& other) const override {
        return m_source == static_cast<const SourceArgument&>(other).m_source;
    }
    QString describe() const override { return {}; }

private:
    ProviderKey m_source;
};

template <class F>
inline constexpr char projectionTag = 0;

}  // namespace detail

// Builds the provider that select() returns; see there.
template <class P, class F>
class Selection {
    using SourceState = typename P::State;

public:
    using Result = typename detail::Projection<SourceState, F>::Result;

    static Provider<Result> make(const P& source, F projection) {
        // The copy of the source answers to the source's own key, so watching it watches the source.
        P watched = source;
        watched.m_familyKey = source.key();
        Provider<Result> selection(source.name() + QStringLiteral(".select"),
                                   [watched = std::move(watched), projection](Ref& ref) {
                                       return project(ref.watch(watched), projection);
                                   },
                                   Retention::AutoDispose | source.scope());
        selection.m_familyKey =
            ProviderKey(&detail::projectionTag<F>, std::make_shared<const detail::SourceArgument>(source.key()));
        return selection;
    }

private:
    static Result project(const SourceState& state, const F& projection) {
        if constexpr (detail::Projection<SourceState, F>::isAsync) {
            // The refreshing flag is left out: a reload of the source that ends in the same projection
            // rebuilds nothing downstream.
            if (state.hasValue()) {
                return Result::data(projection(state.value()));
            }
            return state.hasError() ? Result::error(state.error()) : Result::loading();
        } else {
            return projection(state);
        }
    }
};

// A provider holding `projection` applied to the state of `source` (to its data, for an asynchronous
// source: loading and errors pass through). It notifies only when the projection changes, so
//     ref.watch(select(currentProfileProvider, [](const std::optional<Profile>& p) { return p ? p->id() : QString(); }))
// rebuilds the watcher when the signed-in user changes, never when another field of the profile does.
// The projection must be an equality-comparable value; the projection itself is a lambda without
// captures, as its type names the selection: every select() of one source with one lambda shares one
// provider. Disposed when nothing watches it.
template <class P, class F>
    requires std::is_empty_v<F>
Provider<typename Selection<P, F>::Result> select(const P& source, F projection) {
    return Selection<P, F>::make(source, std::move(projection));
}

}  // namespace zelmo::state
