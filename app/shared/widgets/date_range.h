#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace zelmo {

// A span of whole days, both ends included.
struct DateRange {
    QDate first;
    QDate last;

    bool contains(const QDate& day) const { return day >= first && day <= last; }
    bool operator==(const DateRange& other) const = default;
};

// A named range offered as a shortcut in the date-range picker.
struct DateRangePreset {
    QString label;
    DateRange range;
};

}  // namespace zelmo
