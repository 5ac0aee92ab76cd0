/*
 * Turns ISO 8601 text into a local QDateTime in two steps: readTimestamp scans the text into a
 * Reading of date, time and optional offset, then the public methods decide what that offset does.
 * One Scanner is passed by reference through readDate, readTime and readOffset, so each goes on
 * where the last stopped and their order matters. Failure travels as -1 out of the scanner and as
 * an empty optional from there on.
 */
#include "core/data/backend_timestamp.h"

namespace zelmo {
namespace {

// A cursor over the text that reads fixed runs of digits and single marks.
class Scanner {
public:
    explicit Scanner(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_at == m_text.size(); }
    bool peek(QChar c) const { return !atEnd() && m_text[m_at] == c; }
    // isDigit also accepts the digits of other scripts; the bound of 128 leaves only those for
    // which subtracting '0' gives the value.
    bool peekDigit() const { return !atEnd() && m_text[m_at].isDigit() && m_text[m_at].unicode() < 128; }

    bool take(QChar c) {
        if (!peek(c)) {
            return false;
        }
        ++m_at;
        return true;
    }

    // Exactly `count` ASCII digits as a number, or -1.
    int digits(int count) {
        // A failed run is not rewound: the cursor stays after the digits already taken, so a
        // caller has to give up on the text.
        int value = 0;
        for (int i = 0; i < count; ++i) {
            if (!peekDigit()) {
                return -1;
            }
            value = value * 10 + (m_text[m_at++].unicode() - '0');
        }
        return value;
    }

    // One or more digits of a fraction of a second, as milliseconds (truncated).
    int fractionMillis() {
        int millis = 0;
        int read = 0;
        while (peekDigit()) {
            const int digit = m_text[m_at++].unicode() - '0';
            // Further digits are consumed but not counted in, so "123456" gives 123 and the cursor
            // still ends at the zone.
            if (read < 3) {
                millis = millis * 10 + digit;
            }
            ++read;
        }
        // Short fractions are scaled up: "5" is half a second, so 5 becomes 500.
        for (int i = read; i < 3; ++i) {
            millis *= 10;
        }
        return read == 0 ? -1 : millis;
    }

private:
    QStringView m_text;
    qsizetype m_at = 0;
};

std::optional<QDate> readDate(Scanner& in) {
    const int year = in.digits(4);
    const bool extended = in.take(u'-');
    const int month = in.digits(2);
    // The first dash settles the form: with it the second is required, so "2026-0305" is refused.
    if (extended && !in.take(u'-')) {
        return std::nullopt;
    }
    const int day = in.digits(2);
    const QDate date(year, month, day);
    // A failed run of digits is caught only here, after all three parts have been read.
    if (year < 0 || month < 0 || day < 0 || !date.isValid()) {
        return std::nullopt;
    }
    return date;
}

std::optional<QTime> readTime(Scanner& in) {
    const int hours = in.digits(2);
    int minutes = 0;
    int seconds = 0;
    int millis = 0;
    // A colon is consumed but a digit is only looked at, so "12:30" and "1230" read alike, and in
    // "12Z" the zone is left for readOffset.
    const auto nextField = [&in] { return in.take(u':') || in.peekDigit(); };
    if (hours >= 0 && nextField()) {
        minutes = in.digits(2);
        if (minutes >= 0 && nextField()) {
            seconds = in.digits(2);
            if (seconds >= 0 && (in.take(u'.') || in.take(u','))) {
                millis = in.fractionMillis();
            }
        }
    }
    // QTime::isValid also refuses 24:00 and a leap second such as 23:59:60.
    if (hours < 0 || minutes < 0 || seconds < 0 || millis < 0 || !QTime::isValid(hours, minutes, seconds, millis)) {
        return std::nullopt;
    }
    return QTime(hours, minutes, seconds, millis);
}

// Seconds ahead of UTC, or none when the zone is malformed.
std::optional<int> readOffset(Scanner& in) {
    if (in.take(u'Z') || in.take(u'z')) {
        return 0;
    }
    const int sign = in.take(u'+') ? 1 : in.take(u'-') ? -1 : 0;
    if (sign == 0) {
        return std::nullopt;
    }
    const int hours = in.digits(2);
    int minutes = 0;
    if (in.take(u':') || in.peekDigit()) {
        minutes = in.digits(2);
    }
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59) {
        return std::nullopt;
    }
    // "-05:30" gives -(5 * 3600 + 30 * 60) = -19800.
    return sign * (hours * 3600 + minutes * 60);
}

// The date and time as written and the zone's offset, if the text names one.
struct Reading {
    QDate date;
    QTime time;
    // None means local time, which is not the same as 0, the offset of "Z".
    std::optional<int> offset;
};

std::optional<Reading> readTimestamp(QStringView text) {
    Scanner in(text);
    const std::optional<QDate> date = readDate(in);
    if (!date) {
        return std::nullopt;
    }
    // A date without a time stands for midnight.
    QTime time(0, 0);
    if (in.take(u'T') || in.take(u' ')) {
        const std::optional<QTime> read = readTime(in);
        if (!read) {
            return std::nullopt;
        }
        time = *read;
    }
    if (in.atEnd()) {
        return Reading{*date, time, std::nullopt};
    }
    const std::optional<int> offset = readOffset(in);
    // Text left over after the zone refuses the whole timestamp.
    if (!offset || !in.atEnd()) {
        return std::nullopt;
    }
    return Reading{*date, time, offset};
}

}  // namespace

std::optional<QDateTime> BackendTimestamp::parse(QStringView text) {
    const std::optional<Reading> reading = readTimestamp(text);
    if (!reading) {
        return std::nullopt;
    }
    if (!reading->offset) {
        return QDateTime(reading->date, reading->time, Qt::LocalTime);
    }
    // With local time two hours ahead of UTC, "2026-03-05T23:30Z" becomes 01:30 on 6 March;
    // parseAsWritten keeps 23:30 on 5 March.
    return QDateTime(reading->date, reading->time, Qt::OffsetFromUTC, *reading->offset).toLocalTime();
}

std::optional<QDateTime> BackendTimestamp::parseAsWritten(QStringView text) {
    const std::optional<Reading> reading = readTimestamp(text);
    // The offset is dropped here, but a malformed one has already made the reading fail.
    return reading ? std::optional(QDateTime(reading->date, reading->time, Qt::LocalTime)) : std::nullopt;
}

std::optional<QDateTime> BackendTimestamp::fromJson(const Json& value) {
    if (value.is_string()) {
        // The temporary string lives until parse returns, which is long enough because a Reading
        // keeps no view of the text.
        return parse(QString::fromStdString(value.get_ref<const std::string&>()));
    }
    if (value.is_number() || value.is_boolean()) {
        return parse(QString::fromStdString(value.dump()));
    }
    return std::nullopt;
}

}  // namespace zelmo
