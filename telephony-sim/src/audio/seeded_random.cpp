/*
 * Turns a byte string into a repeatable stream of numbers: the seed's SHA-256 digest gives the
 * starting state and next() steps it. The other methods draw from next(), so equal seeds give
 * equal results as long as the calls come in the same order.
 */
#include "telephony_sim/audio/seeded_random.h"

#include <QCryptographicHash>
#include <QUuid>

#include <cstring>

namespace zelmo::telsim {

SeededRandom::SeededRandom(const QByteArray& seed) {
    const QByteArray digest = QCryptographicHash::hash(seed, QCryptographicHash::Sha256);
    std::memcpy(&m_state, digest.constData(), sizeof m_state);
}

std::uint64_t SeededRandom::next() {
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

int SeededRandom::between(int low, int high) {
    // Both ends can come out: between(0, 3) takes next() % 4. high must not be below low, since
    // high = low - 1 would divide by zero.
    return low + static_cast<int>(next() % static_cast<std::uint64_t>(high - low + 1));
}

bool SeededRandom::chance(double p) {
    // The top 53 bits are what a double holds exactly, so the quotient lies in [0, 1): p = 0 gives
    // false, p = 1 gives true.
    return static_cast<double>(next() >> 11) / static_cast<double>(1ULL << 53) < p;
}

QString SeededRandom::uuid() {
    QByteArray bytes(16, '\0');
    const std::uint64_t high = next();
    const std::uint64_t low = next();
    std::memcpy(bytes.data(), &high, 8);
    std::memcpy(bytes.data() + 8, &low, 8);
    // Sets the version (4) and variant bits of RFC 4122; the other 122 bits stay as drawn.
    bytes[6] = static_cast<char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<char>((bytes[8] & 0x3F) | 0x80);
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces);
}

}  // namespace zelmo::telsim
