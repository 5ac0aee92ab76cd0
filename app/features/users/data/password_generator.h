#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace zelmo {

// Strong one-time passwords: 14 characters with at least one upper-case letter, lower-case letter,
// digit and symbol, none of the look-alikes I, O, l, 0 and 1. Every pick is unbiased: a byte that
// falls in the incomplete last block of a range is drawn again rather than folded by remainder.
class PasswordGenerator {
public:
    using ByteSource = std::function<std::uint8_t()>;

    static constexpr int kLength = 14;
    static constexpr const char* kUpper = "ABCDEFGHJKLMNPQRSTUVWXYZ";
    static constexpr const char* kLower = "abcdefghijkmnopqrstuvwxyz";
    static constexpr const char* kDigits = "23456789";
    static constexpr const char* kSymbols = "!@#$%^&*-_=+";

    // Draws from the system's cryptographically secure source.
    PasswordGenerator();
    explicit PasswordGenerator(ByteSource source) : m_source(std::move(source)) {}

    QString generate() const;

private:
    // A uniform index below `count` (at most 256).
    int pick(int count) const;

    ByteSource m_source;
};

}  // namespace zelmo
