#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

namespace zelmo {

// The opening hours of one number on one weekday (0 Sunday to 6 Saturday). Times stay the
// backend's "HH:MM:SS" texts: they are wall-clock times in the number's zone, never converted here.
struct BusinessHours {
    static inline const QString kDefaultOpen = QStringLiteral("09:00:00");
    static inline const QString kDefaultClose = QStringLiteral("17:00:00");
    static inline const QString kDefaultTimezone = QStringLiteral("America/New_York");

    std::optional<QString> id;
    QString phoneNumberId;
    int dayOfWeek = 0;
    QString openTime = kDefaultOpen;
    QString closeTime = kDefaultClose;
    bool isClosed = false;
    QString timezone = kDefaultTimezone;

    static BusinessHours fromMap(const Json& row);
    // A weekday the number has no row for: 9 to 5, closed at the weekend.
    static BusinessHours defaultDay(const QString& phoneNumberId, int dayOfWeek);

    BusinessHours copyWith(std::optional<QString> openTime = std::nullopt, std::optional<QString> closeTime = std::nullopt,
                           std::optional<bool> isClosed = std::nullopt) const;

    bool operator==(const BusinessHours&) const = default;
};

}  // namespace zelmo
