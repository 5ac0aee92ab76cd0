#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace zelmo::telsim {

// A small random source (splitmix64) that gives the same numbers for the same seed on every platform
// and standard library, for demo data and demo audio that must come out the same each time.
class SeededRandom {
public:
    explicit SeededRandom(const QByteArray& seed);

    std::uint64_t next();
    // A whole number in [low, high].
    int between(int low, int high);
    // True with probability `p`.
    bool chance(double p);
    // A version-4 shaped UUID made of the next numbers.
    QString uuid();

private:
    std::uint64_t m_state = 0;
};

}  // namespace zelmo::telsim
