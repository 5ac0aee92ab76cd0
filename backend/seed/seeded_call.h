#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace zelmo::seed {

// One call-log row of the demo data, kept in memory so that the recordings, analyses, bookings and
// voicemails made after it can refer to it.
struct SeededCall {
    QString id;
    QString controlId;
    QString direction;
    QString fromNumber;
    QString toNumber;
    QString status;
    QDateTime startedAt;
    std::optional<QDateTime> answeredAt;
    std::optional<QDateTime> endedAt;
    std::optional<int> durationSeconds;
    std::optional<int> talkSeconds;
    bool recorded = false;
    QString recordingId;
    QString disposition;
    QString notes;
    QString hangupCause;
    std::optional<double> cost;
    QString contactId;
    QString userId;
    QString bookingId;

    // The row by column names, for bulkInsert with columns().
    Json row() const;
    static const QStringList& columns();
};

}  // namespace zelmo::seed
