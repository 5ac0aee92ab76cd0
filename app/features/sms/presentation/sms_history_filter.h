/*
 * Defines the SMS history's filter choices, their display order and their labels.
 */
#pragma once

#include <QString>

#include <array>

namespace zelmo {

// Which messages the SMS history lists, in the order the page offers the choices.
enum class SmsHistoryFilter { all, inbound, outbound, failed, scheduled };

// The enum, this array with its explicit size and the label switch must change together; a value
// missing here is not offered to code that loops over the array.
inline constexpr std::array<SmsHistoryFilter, 5> kSmsHistoryFilters = {
    SmsHistoryFilter::all, SmsHistoryFilter::inbound, SmsHistoryFilter::outbound, SmsHistoryFilter::failed,
    SmsHistoryFilter::scheduled};

inline QString smsHistoryFilterLabel(SmsHistoryFilter filter) {
    switch (filter) {
    case SmsHistoryFilter::all:
        return QStringLiteral("All");
    case SmsHistoryFilter::inbound:
        return QStringLiteral("Inbound");
    case SmsHistoryFilter::outbound:
        return QStringLiteral("Outbound");
    case SmsHistoryFilter::failed:
        return QStringLiteral("Failed");
    case SmsHistoryFilter::scheduled:
        return QStringLiteral("Scheduled");
    }
    // Reached only by a value outside the enumerators. Leaving out a default case lets compilers
    // warn about an unlabelled one.
    return {};
}

}  // namespace zelmo
