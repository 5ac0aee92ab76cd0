/*
 * Holds a value computed synchronously from other providers. createElement() copies the provider
 * into a new element for the container, and each build of that element runs the copied builder
 * with the build's Ref and stores what it returns through setState().
 */
#pragma once

#include "state/family.h"
#include "state/provider_base.h"
#include "state/ref.h"
#include "state/state_element.h"

#include <functional>
#include <memory>
#include <utility>

namespace zelmo::state {

template <class T>
class Provider;

template <class T>
class ValueProviderElement final : public StateElement<T> {
public:
    // The base is initialised before m_provider, so *provider is read before the pointer is moved
    // from.
    ValueProviderElement(ProviderContainer& container, ProviderKey key, std::shared_ptr<const Provider<T>> provider)
        : StateElement<T>(container, std::move(key), *provider), m_provider(std::move(provider)) {}

private:
    // The reason is ignored because a synchronous build has no loading phase to show. If the
    // builder throws, setState() is not reached.
    void buildState(Ref& ref, BuildReason) override { this->setState(m_provider->builder()(ref)); }

    std::shared_ptr<const Provider<T>> m_provider;
};

// A value computed from other providers:
//     inline const Provider<QString> greetingProvider{"greeting", [](Ref& ref) { return "Hi " + ref.watch(nameProvider); }};
template <class T>
class Provider : public ProviderBase {
public:
    using Value = T;
    using State = T;
    using Builder = std::function<T(Ref&)>;
    using Element = ValueProviderElement<T>;

    Provider(QString name, Builder builder, Lifetime lifetime = {})
        : ProviderBase(std::move(name), lifetime), m_builder(std::move(builder)) {}

    const Builder& builder() const { return m_builder; }

    std::shared_ptr<ProviderElement> createElement(ProviderContainer& container, ProviderKey key) const override {
        return std::make_shared<Element>(container, std::move(key), std::make_shared<const Provider>(*this));
    }

    static Builder constant(T value) {
        // The captured value is copied out on each call, not moved, so a rebuild yields it again.
        return [value = std::move(value)](Ref&) { return value; };
    }

private:
    Builder m_builder;
};

template <class T, class Arg>
using ProviderFamily = Family<Provider<T>, Arg>;

}  // namespace zelmo::state
