/*
 * Draws eight 32-bit words from the system's random source and returns them as 64 hex characters.
 */
#include "unknown_password.h"

#include <QByteArray>
#include <QRandomGenerator>

namespace zelmo::seed {

std::string unknownPassword() {
    QByteArray bytes(32, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return bytes.toHex().toStdString();
}

}  // namespace zelmo::seed
