#pragma once

#include "state/async_state_element.h"
#include "state/async_value.h"
#include "state/family.h"
#include "state/provider_base.h"
#include "state/ref.h"
#include "state/stream_sink.h"

#include <functional>
#include <memory>
#include <utility>

namespace zelmo::state {

template <class T>
class StreamProvider;

template <class T>
class StreamProviderElement final : public AsyncStateElement<T> {
public:
    StreamProviderElement(ProviderContainer& container, ProviderKey key, std::shared_ptr<const StreamProvider<T>> provider)
        : AsyncStateElement<T>(container, std::move(key), *provider), m_provider(std::move(provider)) {}

private:
    void buildState(Ref& ref, BuildReason reason) override {
        this->enterLoading(reason);
        try {
            m_provider->builder()(ref, StreamSink<T>(this->currentRef()));
        } catch (...) {
            this->setState(AsyncValue<T>::error(std::current_exception()));
        }
    }

    std::shared_ptr<const StreamProvider<T>> m_provider;
};

// The latest event of a stream; loading until the first event. The builder starts the stream, pushes its
// events into the sink and stops it in ref.onDispose:
//     inline const StreamProvider<Call> activeCallProvider{"activeCall", [](Ref& ref, StreamSink<Call> sink) {
//         auto* phone = ref.watch(softphoneProvider);
//         auto connection = QObject::connect(phone, &Softphone::callChanged, [sink](const Call& c) { sink.add(c); });
//         ref.onDispose([connection] { QObject::disconnect(connection); });
//     }};
template <class T>
class StreamProvider : public ProviderBase {
public:
    using Value = T;
    using State = AsyncValue<T>;
    using Builder = std::function<void(Ref&, StreamSink<T>)>;
    using Element = StreamProviderElement<T>;

    StreamProvider(QString name, Builder builder, Lifetime lifetime = {})
        : ProviderBase(std::move(name), lifetime), m_builder(std::move(builder)) {}

    const Builder& builder() const { return m_builder; }

    std::shared_ptr<ProviderElement> createElement(ProviderContainer& container, ProviderKey key) const override {
        return std::make_shared<Element>(container, std::move(key), std::make_shared<const StreamProvider>(*this));
    }

    static Builder constant(T value) {
        return [value = std::move(value)](Ref&, StreamSink<T> sink) { sink.add(value); };
    }

private:
    Builder m_builder;
};

template <class T, class Arg>
using StreamProviderFamily = Family<StreamProvider<T>, Arg>;

}  // namespace zelmo::state
