#pragma once

#include "state/notifier.h"
#include "state/notifier_provider.h"

#include <memory>
#include <utility>

namespace zelmo {

// One value that a page sets and its providers watch, such as a filter kept across visits:
//     inline const state::NotifierProvider<ValueNotifier<bool>> showAllProvider{"showAll", ValueNotifier<bool>::starting(true)};
//     container.notifier(showAllProvider).set(false);
template <class T>
class ValueNotifier : public state::Notifier<T> {
public:
    explicit ValueNotifier(T initial) : m_initial(std::move(initial)) {}

    // The factory of a notifier provider whose value starts as `initial`.
    static auto starting(T initial) {
        return [initial] { return std::make_shared<ValueNotifier>(initial); };
    }

    T build(state::Ref&) override { return m_initial; }
    void set(T value) { this->setState(std::move(value)); }
    const T& value() const { return this->state(); }

private:
    T m_initial;
};

}  // namespace zelmo
