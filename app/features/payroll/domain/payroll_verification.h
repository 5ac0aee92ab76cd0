#pragma once

#include <QDateTime>
#include <QString>

namespace zelmo {

// What a verified payroll passcode gives: an unlock token and when it expires (local time).
struct PayrollVerification {
    QDateTime expiresAt;
    QString token;
};

}  // namespace zelmo
