#pragma once

#include "state/async_state_element.h"
#include "state/async_value.h"
#include "state/family.h"
#include "state/provider_base.h"
#include "state/ref.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <utility>

namespace zelmo::state {

template <class T>
class FutureProvider;

template <class T>
class FutureProviderElement final : public AsyncStateElement<T> {
public:
    FutureProviderElement(ProviderContainer& container, ProviderKey key, std::shared_ptr<const FutureProvider<T>> provider)
        : AsyncStateElement<T>(container, std::move(key), *provider), m_provider(std::move(provider)) {}

private:
    void buildState(Ref& ref, BuildReason reason) override {
        this->enterLoading(reason);
        this->load([&] { return m_provider->builder()(ref); }, m_provider);
    }

    std::shared_ptr<const FutureProvider<T>> m_provider;
};

// A value loaded by a coroutine; its state is an AsyncValue<T>:
//     inline const FutureProvider<Profile> profileProvider{"profile", [](Ref& ref) -> QCoro::Task<Profile> { ... }};
// The Ref stays usable across co_await as long as this build is current; afterwards it throws and the
// outcome is dropped.
template <class T>
class FutureProvider : public ProviderBase {
public:
    using Value = T;
    using State = AsyncValue<T>;
    using Builder = std::function<QCoro::Task<T>(Ref&)>;
    using Element = FutureProviderElement<T>;

    FutureProvider(QString name, Builder builder, Lifetime lifetime = {})
        : ProviderBase(std::move(name), lifetime), m_builder(std::move(builder)) {}

    const Builder& builder() const { return m_builder; }

    std::shared_ptr<ProviderElement> createElement(ProviderContainer& container, ProviderKey key) const override {
        return std::make_shared<Element>(container, std::move(key), std::make_shared<const FutureProvider>(*this));
    }

    static Builder constant(T value) {
        return [value = std::move(value)](Ref&) { return ready(value); };
    }

private:
    static QCoro::Task<T> ready(T value) { co_return value; }

    Builder m_builder;
};

template <class T, class Arg>
using FutureProviderFamily = Family<FutureProvider<T>, Arg>;

}  // namespace zelmo::state
