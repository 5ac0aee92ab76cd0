#pragma once

#include "state/provider_base.h"
#include "state/provider_key.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace zelmo::state {

// Providers of kind P keyed by an argument: `family(arg)` is a provider usable wherever one is, and equal
// arguments give the same provider. The builder takes the argument last, after what P's builder takes
// (for notifier families: the argument alone). Arguments need operator== and a std::hash or qHash.
template <class P, class Arg>
class Family {
public:
    template <class F>
    Family(QString name, F builder, Lifetime lifetime = {})
        : m_name(std::move(name)),
          m_lifetime(lifetime),
          m_bind([builder = std::move(builder)](const Arg& arg) -> typename P::Builder {
              return [builder, arg](auto&&... inputs) { return builder(std::forward<decltype(inputs)>(inputs)..., arg); };
          }) {}

    P operator()(Arg arg) const {
        auto argument = std::make_shared<const TypedFamilyArgument<Arg>>(arg);
        P member(m_name + QLatin1Char('(') + argument->describe() + QLatin1Char(')'), m_bind(arg), m_lifetime);
        member.m_familyKey = ProviderKey(this, std::move(argument));
        return member;
    }

private:
    QString m_name;
    Lifetime m_lifetime;
    std::function<typename P::Builder(const Arg&)> m_bind;
};

}  // namespace zelmo::state
