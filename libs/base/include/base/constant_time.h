#pragma once

#include <QByteArray>

namespace zelmo {

// Comparison of secrets-derived values (codes, signatures) whose time does not depend on where the
// values first differ.
class ConstantTime {
public:
    static bool equal(const QByteArray& a, const QByteArray& b) {
        if (a.size() != b.size()) {
            return false;
        }
        unsigned char diff = 0;
        for (qsizetype i = 0; i < a.size(); ++i) {
            diff |= static_cast<unsigned char>(a[i] ^ b[i]);
        }
        return diff == 0;
    }
};

}  // namespace zelmo
