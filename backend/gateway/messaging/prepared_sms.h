#pragma once

#include <QString>
#include <QStringList>

namespace zelmo::gateway {

// A message stored as 'sending' (its row of "sms_logs"), ready for the provider.
struct PreparedSms {
    QString logId;
    QString from;
    QString to;
    QString body;
    QStringList mediaUrls;
};

}  // namespace zelmo::gateway
