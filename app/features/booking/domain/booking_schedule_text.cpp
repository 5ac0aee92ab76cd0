#include "features/booking/domain/booking_schedule_text.h"

#include "features/booking/domain/paste_text.h"

#include <array>

namespace zelmo {
namespace {

using namespace paste_text;

// A cursor-free view of the lower-cased text with the few questions the rules ask of it.
class Text {
public:
    explicit Text(const QString& text) : m_text(text) {}

    qsizetype size() const { return m_text.size(); }
    QChar at(qsizetype i) const { return i >= 0 && i < m_text.size() ? m_text[i] : QChar(); }
    bool digitAt(qsizetype i) const { return i < m_text.size() && isDigit(m_text[i]); }
    bool spaceAt(qsizetype i) const { return i < m_text.size() && isSpace(m_text[i]); }
    bool wordAt(qsizetype i) const { return i >= 0 && i < m_text.size() && isWordChar(m_text[i]); }
    // Between a word character and a character that is none (or an end).
    bool boundaryAt(qsizetype i) const { return wordAt(i - 1) != wordAt(i); }
    bool startsWordAt(qsizetype i) const { return wordAt(i) && !wordAt(i - 1); }

    // How many of the characters from `i` on are digits, counting no further than `cap`.
    int digitRun(qsizetype i, int cap) const {
        int run = 0;
        while (run < cap && digitAt(i + run)) {
            ++run;
        }
        return run;
    }
    int number(qsizetype i, int digits) const {
        int value = 0;
        for (int k = 0; k < digits; ++k) {
            value = value * 10 + (m_text[i + k].unicode() - u'0');
        }
        return value;
    }
    qsizetype skipSpaces(qsizetype i) const {
        while (spaceAt(i)) {
            ++i;
        }
        return i;
    }
    // `word` (lower-case ASCII) at `i` as a whole word.
    bool wholeWordAt(qsizetype i, QLatin1String word) const {
        return QStringView(m_text).mid(i, word.size()) == word && boundaryAt(i) && boundaryAt(i + word.size()) &&
               startsWordAt(i);
    }
    bool containsWholeWord(QLatin1String word) const {
        for (qsizetype i = m_text.indexOf(word); i >= 0; i = m_text.indexOf(word, i + 1)) {
            if (wholeWordAt(i, word)) {
                return true;
            }
        }
        return false;
    }

private:
    const QString& m_text;
};

// Day `day` of the month; none when the month has no such day (February 30).
std::optional<QDate> dayOf(int year, int month, int day) {
    const QDate date(year, month, day);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

// A day written without a year: its next occurrence on or after `earliest` (this year's, else next
// year's); none when neither year has that day.
std::optional<QDate> nextOccurrence(int month, int day, QDate earliest) {
    for (const int year : {earliest.year(), earliest.year() + 1}) {
        const std::optional<QDate> date = dayOf(year, month, day);
        if (date && *date >= earliest) {
            return date;
        }
    }
    return std::nullopt;
}

// A four-digit year standing as a word after a month-name date's day and a comma ("aug 1, 2027"),
// and not a time ("aug 1, 1030 am").
std::optional<int> yearAfter(const Text& text, qsizetype at) {
    if (text.at(at) != u',') {
        return std::nullopt;
    }
    const qsizetype yearAt = text.skipSpaces(at + 1);
    if (text.digitRun(yearAt, 5) != 4 || text.wordAt(yearAt + 4)) {
        return std::nullopt;
    }
    const qsizetype markAt = text.skipSpaces(yearAt + 4);
    if ((text.at(markAt) == u'a' || text.at(markAt) == u'p') && text.at(markAt + 1) == u'm' && !text.wordAt(markAt + 2)) {
        return std::nullopt;
    }
    return text.number(yearAt, 4);
}

std::optional<QString> timezoneOf(const Text& text) {
    for (const char* zone : {"pst", "est", "cst", "mst"}) {
        if (text.containsWholeWord(QLatin1String(zone))) {
            return QString::fromLatin1(zone).toUpper();
        }
    }
    return std::nullopt;
}

// "h[:.]mm am|pm" at `at`, trying the readings in the order a backtracking matcher would: two hour
// digits before one, a separator before none, minutes before none. Returns the first that ends in
// "am" or "pm": hour, minute and whether it is "pm".
struct ClockReading {
    int hour;
    int minute;
    bool pm;
};

std::optional<ClockReading> clockAt(const Text& text, qsizetype at) {
    const int hourDigits = text.digitRun(at, 2);
    for (int h = hourDigits; h >= 1; --h) {
        const qsizetype afterHour = at + h;
        const bool separator = text.at(afterHour) == u':' || text.at(afterHour) == u'.';
        for (const bool takeSeparator : {true, false}) {
            if (takeSeparator && !separator) {
                continue;
            }
            const qsizetype minuteAt = afterHour + (takeSeparator ? 1 : 0);
            const bool minutes = text.digitRun(minuteAt, 2) == 2;
            for (const bool takeMinutes : {true, false}) {
                if (takeMinutes && !minutes) {
                    continue;
                }
                const qsizetype markAt = text.skipSpaces(minuteAt + (takeMinutes ? 2 : 0));
                const QChar first = text.at(markAt);
                if ((first == u'a' || first == u'p') && text.at(markAt + 1) == u'm') {
                    return ClockReading{text.number(at, h), takeMinutes ? text.number(minuteAt, 2) : 0, first == u'p'};
                }
            }
        }
    }
    return std::nullopt;
}

std::optional<QTime> timeOf(const Text& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text.digitAt(i)) {
            continue;
        }
        if (const auto reading = clockAt(text, i)) {
            int hour = reading->hour;
            if (reading->pm && hour < 12) {
                hour += 12;
            } else if (!reading->pm && hour == 12) {
                hour = 0;
            }
            // Only the first "am"/"pm" time counts, readable or not.
            if (hour > 23 || reading->minute > 59) {
                return std::nullopt;
            }
            return QTime(hour, reading->minute);
        }
    }
    return std::nullopt;
}

// The first "word number" pair: a word of 3 to 9 letters, blanks, and a number of one or two digits
// ending a word, with the year when one follows. None when there is no pair, its word names no month
// or the month has no such day. Without a year, a day further back than a booking may lie is next
// year's, as with numeric dates.
std::optional<QDate> monthNameDateOf(const Text& text, QDate today) {
    static constexpr std::array<const char*, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                            "jul", "aug", "sep", "oct", "nov", "dec"};
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isLowerLetter(text.at(i)) || text.wordAt(i - 1)) {
            continue;
        }
        qsizetype letters = 0;
        while (letters <= 9 && isLowerLetter(text.at(i + letters))) {
            ++letters;
        }
        if (letters < 3 || letters > 9 || !text.spaceAt(i + letters)) {
            continue;
        }
        const qsizetype numberAt = text.skipSpaces(i + letters);
        const int digits = text.digitRun(numberAt, 3);
        if (digits < 1 || digits > 2 || text.wordAt(numberAt + digits)) {
            continue;
        }
        const QString word = QString(text.at(i)) + text.at(i + 1) + text.at(i + 2);
        const int day = text.number(numberAt, digits);
        for (int month = 1; month <= 12; ++month) {
            if (word == QLatin1String(kMonths[month - 1])) {
                const std::optional<int> year = yearAfter(text, numberAt + digits);
                return year ? dayOf(*year, month, day)
                            : nextOccurrence(month, day, today.addDays(-BookingScheduleText::kDaysBack));
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// The first "m/d" or "m-d", optionally followed by "/yy" or "/yyyy", standing as whole words; none
// when the month has no such day. Without a year, a day further back than a booking may lie is next
// year's.
std::optional<QDate> numericDateOf(const Text& text, QDate today) {
    const auto isDash = [](QChar c) { return c == u'/' || c == u'-'; };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text.digitAt(i) || text.wordAt(i - 1)) {
            continue;
        }
        const int monthDigits = text.digitRun(i, 3);
        if (monthDigits > 2 || !isDash(text.at(i + monthDigits))) {
            continue;
        }
        const qsizetype dayAt = i + monthDigits + 1;
        const int dayDigits = text.digitRun(dayAt, 3);
        if (dayDigits < 1 || dayDigits > 2) {
            continue;
        }
        const qsizetype afterDay = dayAt + dayDigits;
        std::optional<int> year;
        if (isDash(text.at(afterDay))) {
            const int yearDigits = text.digitRun(afterDay + 1, 5);
            if (yearDigits >= 2 && yearDigits <= 4 && !text.wordAt(afterDay + 1 + yearDigits)) {
                year = text.number(afterDay + 1, yearDigits);
            }
        } else if (text.wordAt(afterDay)) {
            continue;
        }
        const int month = text.number(i, monthDigits);
        const int day = text.number(dayAt, dayDigits);
        if (month < 1 || month > 12) {
            return std::nullopt;
        }
        if (!year) {
            return nextOccurrence(month, day, today.addDays(-BookingScheduleText::kDaysBack));
        }
        return dayOf(*year < 100 ? *year + 2000 : *year, month, day);
    }
    return std::nullopt;
}

std::optional<QDate> relativeDateOf(const Text& text, QDate today) {
    if (text.containsWholeWord(QLatin1String("tom")) || text.containsWholeWord(QLatin1String("tomorrow"))) {
        // The next calendar day: adding 24 hours to midnight stays on the same day when clocks go back.
        return today.addDays(1);
    }
    if (text.containsWholeWord(QLatin1String("today"))) {
        return today;
    }
    return std::nullopt;
}

}  // namespace

BookingScheduleText BookingScheduleText::read(const QString& text, QDate today) {
    BookingScheduleText schedule;
    if (text.isEmpty()) {
        return schedule;
    }
    const QString lower = text.toLower();
    const Text scan(lower);
    schedule.timezone = timezoneOf(scan);
    schedule.time = timeOf(scan);
    schedule.date = monthNameDateOf(scan, today);
    if (!schedule.date) {
        schedule.date = numericDateOf(scan, today);
    }
    if (!schedule.date) {
        schedule.date = relativeDateOf(scan, today);
    }
    return schedule;
}

}  // namespace zelmo
