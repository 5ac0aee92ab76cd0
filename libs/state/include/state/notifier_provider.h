#pragma once

#include "state/async_state_element.h"
#include "state/family.h"
#include "state/notifier.h"
#include "state/provider_base.h"
#include "state/ref.h"
#include "state/state_element.h"

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace zelmo::state {

template <class N>
class NotifierProvider;

// The notifier object is created on first build and kept across rebuilds, which call its build() again.
template <class N>
class NotifierProviderElement final
    : public std::conditional_t<N::isAsync, AsyncStateElement<typename N::Value>, StateElement<typename N::State>> {
    using Base = std::conditional_t<N::isAsync, AsyncStateElement<typename N::Value>, StateElement<typename N::State>>;

public:
    NotifierProviderElement(ProviderContainer& container, ProviderKey key, std::shared_ptr<const NotifierProvider<N>> provider)
        : Base(container, std::move(key), *provider), m_provider(std::move(provider)) {}

    N& notifier() {
        this->state();  // builds, and rethrows when the notifier could not be created
        return *m_notifier;
    }

private:
    void buildState(Ref& ref, BuildReason reason) override {
        if (!m_notifier) {
            m_notifier = m_provider->builder()();
        }
        m_notifier->m_ref = this->currentRef();
        if constexpr (N::isAsync) {
            this->enterLoading(reason);
            this->load([&] { return m_notifier->build(ref); }, m_notifier);
        } else {
            this->setState(m_notifier->build(ref));
        }
    }

    std::shared_ptr<const NotifierProvider<N>> m_provider;
    std::shared_ptr<N> m_notifier;
};

// Provides a notifier N (a Notifier<S> or an AsyncNotifier<S>) and its state. The builder is a factory of
// the notifier; tests override it with a factory of a fake subclass.
template <class N>
class NotifierProvider : public ProviderBase {
public:
    using State = typename N::State;
    using Builder = std::function<std::shared_ptr<N>()>;
    using Element = NotifierProviderElement<N>;

    explicit NotifierProvider(QString name, Lifetime lifetime = {})
        requires std::default_initializable<N>
        : NotifierProvider(std::move(name), [] { return std::make_shared<N>(); }, lifetime) {}
    NotifierProvider(QString name, Builder factory, Lifetime lifetime = {})
        : ProviderBase(std::move(name), lifetime), m_builder(std::move(factory)) {}

    const Builder& builder() const { return m_builder; }

    std::shared_ptr<ProviderElement> createElement(ProviderContainer& container, ProviderKey key) const override {
        return std::make_shared<Element>(container, std::move(key), std::make_shared<const NotifierProvider>(*this));
    }

private:
    Builder m_builder;
};

template <class N>
using AsyncNotifierProvider = NotifierProvider<N>;

// The factory takes the argument: [](const QString& id) { return std::make_shared<CustomerController>(id); }
template <class N, class Arg>
using NotifierProviderFamily = Family<NotifierProvider<N>, Arg>;

}  // namespace zelmo::state
