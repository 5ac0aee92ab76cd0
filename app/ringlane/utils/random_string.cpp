/*
 * Scales draws from [0, 1) by 10 and truncates them, giving digits 0 to 9; leading zeros stay.
 */
#include "ringlane/utils/random_string.h"

#include <QRandomGenerator>

namespace zelmo::ringlane {

QString randomString() {
    QString digits;
    for (int i = 0; i < 6; ++i) {
        const int digit = static_cast<int>(QRandomGenerator::global()->generateDouble() * 10);
        digits.append(QChar(u'0' + digit));
    }
    return digits;
}

}  // namespace zelmo::ringlane
