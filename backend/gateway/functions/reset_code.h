#pragma once

#include <QByteArray>
#include <QString>

namespace zelmo::gateway {

// Six-digit password-reset codes. Only a keyed digest of a code is stored, bound to its user.
class ResetCode {
public:
    static QString generate();
    static QString digest(const QByteArray& key, const QString& userId, const QString& code);
    static constexpr int kValidMinutes = 10;
    static constexpr int kMaxAttempts = 5;
};

}  // namespace zelmo::gateway
