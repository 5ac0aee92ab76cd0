/*
 * Draws one character per class, fills up from all classes, then shuffles.
 */
#include "features/users/data/password_generator.h"

#include <QRandomGenerator>

#include <utility>

namespace zelmo {

PasswordGenerator::PasswordGenerator()
    : m_source([] { return static_cast<std::uint8_t>(QRandomGenerator::system()->bounded(256u)); }) {}

int PasswordGenerator::pick(int count) const {
    // For the full alphabet of 69 characters, 256 % 69 = 49, so bytes from 207 up are redrawn.
    const int usable = 256 - 256 % count;
    for (;;) {
        const int byte = m_source();
        if (byte < usable) {
            return byte % count;
        }
    }
}

QString PasswordGenerator::generate() const {
    const QString classes[] = {QLatin1String(kUpper), QLatin1String(kLower), QLatin1String(kDigits), QLatin1String(kSymbols)};
    QString alphabet;
    QString password;
    for (const QString& characters : classes) {
        password += characters.at(pick(characters.size()));
        alphabet += characters;
    }
    while (password.size() < kLength) {
        password += alphabet.at(pick(alphabet.size()));
    }
    // Fisher-Yates shuffle; without it the first four characters would always be upper, lower,
    // digit, symbol.
    for (int i = kLength - 1; i > 0; --i) {
        std::swap(password[i], password[pick(i + 1)]);
    }
    return password;
}

}  // namespace zelmo
