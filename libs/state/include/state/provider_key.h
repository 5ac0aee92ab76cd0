#pragma once

#include <QHash>
#include <QString>

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>

namespace zelmo::state {

// The argument of a family member, compared and hashed without knowing its type.
class FamilyArgument {
public:
    virtual ~FamilyArgument() = default;
    virtual std::size_t hash() const = 0;
    // Only called for two arguments of the same family, which therefore have the same type.
    virtual bool equals(const FamilyArgument& other) const = 0;
    // A short text for error messages.
    virtual QString describe() const = 0;
};

template <class Arg>
concept StdHashable = requires(const Arg& arg) {
    { std::hash<Arg>{}(arg) } -> std::convertible_to<std::size_t>;
};

// Arguments need operator== and either a std::hash specialisation or a qHash overload.
template <class Arg>
class TypedFamilyArgument final : public FamilyArgument {
public:
    explicit TypedFamilyArgument(Arg value) : m_value(std::move(value)) {}

    std::size_t hash() const override {
        if constexpr (StdHashable<Arg>) {
            return std::hash<Arg>{}(m_value);
        } else {
            return qHash(m_value);
        }
    }
    bool equals(const FamilyArgument& other) const override {
        return m_value == static_cast<const TypedFamilyArgument&>(other).m_value;
    }
    QString describe() const override {
        if constexpr (std::is_arithmetic_v<Arg>) {
            return QString::number(m_value);
        } else if constexpr (std::is_convertible_v<Arg, QString>) {
            return QString(m_value);
        } else {
            return QStringLiteral("#%1").arg(static_cast<qulonglong>(hash()), 0, 16);
        }
    }

private:
    Arg m_value;
};

// Identity of a provider within a container: the address of the provider object, or for a family member
// the address of its family plus the argument.
class ProviderKey {
public:
    explicit ProviderKey(const void* origin, std::shared_ptr<const FamilyArgument> argument = nullptr);

    bool operator==(const ProviderKey& other) const;
    std::size_t hash() const;

    struct Hasher {
        std::size_t operator()(const ProviderKey& key) const { return key.hash(); }
    };

private:
    const void* m_origin;
    std::shared_ptr<const FamilyArgument> m_argument;
};

}  // namespace zelmo::state
