/*
 * Turns times, durations, amounts, sizes and names into US English display text. Time methods
 * settle the wall clock in Qt, through formatLocal() or formatInZone(), and then share a few
 * static ICU patterns. Money goes through a cache of ICU formatters, with a plain number as the
 * fallback when ICU reports an error. Durations and sizes are put together by hand from
 * whole-number arithmetic and rounding.
 */
#include "core/utils/formatters/fmt.h"

#include "core/utils/money/money.h"

#include <QHash>
#include <QStringList>
#include <QTimeZone>

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zelmo {
namespace {

// Stands for a missing time, amount or count of seconds; relative() and fileSize() answer a
// missing value in their own way.
const QString kAbsent = QStringLiteral("--");

QString fromIcu(const icu::UnicodeString& text) {
    // Both types hold UTF-16, so the buffer is read as QChar without conversion, and QString
    // copies it. The length is passed because the buffer need not end in a zero.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// Qt decides which wall-clock time a value shows; ICU only lays it out. The formatters therefore run
// in GMT and are handed the wall-clock fields as if they were a GMT instant.
class DatePattern {
public:
    explicit DatePattern(const char* pattern) {
        UErrorCode status = U_ZERO_ERROR;
        // The locale is fixed, so month names and AM/PM do not follow the machine's language.
        m_format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(pattern), icu::Locale("en", "US"),
                                                           status);
        if (U_FAILURE(status)) {
            // Ends the program, since no text could be made with this pattern afterwards.
            qFatal("ICU date pattern %s: %s", pattern, u_errorName(status));
        }
        // The format takes ownership of the zone, so it must not be deleted here.
        m_format->adoptTimeZone(icu::TimeZone::createTimeZone("GMT"));
    }

    QString format(const QDateTime& wallClock) const {
        // Keeps the clock reading and drops the offset: 14:30 in Tokyo becomes 14:30 UTC, which
        // prints as "2:30 PM". Except for UTC input this is a different instant, good for layout
        // only.
        const QDateTime asGmt(wallClock.date(), wallClock.time(), QTimeZone::utc());
        icu::UnicodeString out;
        m_format->format(static_cast<UDate>(asGmt.toMSecsSinceEpoch()), out);
        return fromIcu(out);
    }

private:
    std::unique_ptr<icu::SimpleDateFormat> m_format;
};

const DatePattern& dateTimePattern() {
    static const DatePattern pattern("MMM d, h:mm a");
    return pattern;
}
const DatePattern& datePattern() {
    static const DatePattern pattern("MMM d, yyyy");
    return pattern;
}
const DatePattern& timePattern() {
    static const DatePattern pattern("h:mm a");
    return pattern;
}
const DatePattern& dateIsoPattern() {
    static const DatePattern pattern("yyyy-MM-dd");
    return pattern;
}

QString formatLocal(const DatePattern& pattern, const std::optional<QDateTime>& time) {
    // An invalid QDateTime counts as missing, just like an empty optional.
    if (!time || !time->isValid()) {
        return kAbsent;
    }
    return pattern.format(time->toLocalTime());
}

QString formatInZone(const DatePattern& pattern, const std::optional<QDateTime>& time, const QTimeZone& zone) {
    if (!time || !time->isValid()) {
        return kAbsent;
    }
    return pattern.format(time->toTimeZone(zone));
}

// One immutable formatter per currency code seen (formatting runs on the UI thread only). ICU shows an
// unknown code as itself and a malformed one with the generic currency sign, so every code formats.
const icu::number::LocalizedNumberFormatter& currencyFormatter(const QString& code, bool isoCode = false) {
    static QHash<QString, icu::number::LocalizedNumberFormatter> cache;
    // Keeps the two forms of a currency apart: "USD" holds the one with the symbol, "USD iso" the
    // one with the code.
    const QString key = isoCode ? code + QStringLiteral(" iso") : code;
    if (const auto it = cache.constFind(key); it != cache.constEnd()) {
        return *it;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::CurrencyUnit unit(icu::StringPiece(code.toLatin1().constData()), status);
    auto formatter = icu::number::NumberFormatter::withLocale(icu::Locale("en", "US")).unit(unit);
    // The reference points into the hash, where a later insert may move the entries. Callers use
    // it within the same expression and must not keep it.
    return *cache.insert(key, isoCode ? formatter.unitWidth(UNUM_UNIT_WIDTH_ISO_CODE) : formatter);
}

QString exactMoney(const Money& amount, bool isoCode) {
    UErrorCode status = U_ZERO_ERROR;
    // Handed to ICU as decimal text rather than as a double, so no digit is lost to binary
    // rounding.
    const std::string plain = amount.toPlainText().toStdString();
    const QString text = fromIcu(
        currencyFormatter(amount.currency(), isoCode).formatDecimal(icu::StringPiece(plain), status).toString(status));
    return U_SUCCESS(status) ? text : amount.toPlainText();
}

QString twoDigits(std::int64_t value) {
    // Two is the least width, not a limit: 5 gives "05", while 123 stays "123".
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Euclidean remainder: negative durations show the same clock face a wrapped counter would.
std::int64_t wrap60(std::int64_t value) {
    // In C++ the remainder keeps the sign: -5 % 60 is -5, and adding 60 gives 55. The second
    // remainder turns the 60 that a multiple such as 120 yields back into 0.
    return ((value % 60) + 60) % 60;
}

// The first `count` code points, so a character outside the BMP is never cut in half.
QString leading(const QString& text, int count) {
    qsizetype end = 0;
    for (int i = 0; i < count && end < text.size(); ++i) {
        // A high surrogate with nothing after it counts as one unit, so `end` never passes the end
        // of the text.
        end += (text.at(end).isHighSurrogate() && end + 1 < text.size()) ? 2 : 1;
    }
    return text.left(end);
}

}  // namespace

QString Fmt::dateTime(const std::optional<QDateTime>& time) {
    return formatLocal(dateTimePattern(), time);
}

QString Fmt::date(const std::optional<QDateTime>& time) {
    return formatLocal(datePattern(), time);
}

QString Fmt::numericDate(const QDate& date) {
    // Without leading zeros, as in "3/7/2024". An invalid date gives an empty text, not "--".
    return date.toString(QStringLiteral("M/d/yyyy"));
}

QString Fmt::time(const std::optional<QDateTime>& time) {
    return formatLocal(timePattern(), time);
}

QString Fmt::dateTime(const std::optional<QDateTime>& time, const QTimeZone& zone) {
    return formatInZone(dateTimePattern(), time, zone);
}

QString Fmt::date(const std::optional<QDateTime>& time, const QTimeZone& zone) {
    return formatInZone(datePattern(), time, zone);
}

QString Fmt::time(const std::optional<QDateTime>& time, const QTimeZone& zone) {
    return formatInZone(timePattern(), time, zone);
}

QString Fmt::dateIso(const QDateTime& time) {
    // Uses the clock reading the value already carries, whereas date() converts to local time
    // first; near midnight the two can name different days.
    return dateIsoPattern().format(time);
}

QString Fmt::callDuration(std::chrono::milliseconds duration) {
    using namespace std::chrono;
    // Each unit is counted from the whole duration and then wrapped: 3,725 seconds are 1 hour, 62
    // minutes wrapped to 2, and 5 seconds, so "1:02:05". Hours are not wrapped and are left out at
    // zero, so 65 seconds give "01:05".
    const auto hours = duration_cast<std::chrono::hours>(duration).count();
    const auto minutes = wrap60(duration_cast<std::chrono::minutes>(duration).count());
    const auto secs = wrap60(duration_cast<std::chrono::seconds>(duration).count());
    const QString minutesAndSeconds = twoDigits(minutes) + QLatin1Char(':') + twoDigits(secs);
    return hours > 0 ? QString::number(hours) + QLatin1Char(':') + minutesAndSeconds : minutesAndSeconds;
}

QString Fmt::workedTime(std::chrono::milliseconds duration, bool withSeconds) {
    using namespace std::chrono;
    // A negative duration is held at zero, where callDuration() would wrap it. Hours are shown
    // even when zero, and what lies below the last unit is cut off: 119 seconds give "0:01", or
    // "0:01:59" with seconds.
    duration = std::max(duration, milliseconds(0));
    const auto hours = duration_cast<std::chrono::hours>(duration).count();
    QString text = QString::number(hours) + QLatin1Char(':') + twoDigits(wrap60(duration_cast<minutes>(duration).count()));
    if (withSeconds) {
        text += QLatin1Char(':') + twoDigits(wrap60(duration_cast<std::chrono::seconds>(duration).count()));
    }
    return text;
}

QString Fmt::seconds(const std::optional<std::int64_t>& seconds) {
    // Zero is a value here and reads "00:00".
    return seconds ? callDuration(std::chrono::seconds(*seconds)) : kAbsent;
}

QString Fmt::relative(const std::optional<QDateTime>& time, const Clock& clock) {
    if (!time || !time->isValid()) {
        return QStringLiteral("Never");
    }
    // Positive for a time in the past. A time still to come gives a negative count and therefore
    // reads "Just now".
    const qint64 secs = time->msecsTo(clock.now()) / 1000;
    if (secs < 60) {
        return QStringLiteral("Just now");
    }
    if (secs < 60 * 60) {
        // Whole-number division rounds down, here and in the steps below: 119 seconds read "1m
        // ago" and 47 hours "1d ago".
        return QStringLiteral("%1m ago").arg(secs / 60);
    }
    if (secs < 24 * 60 * 60) {
        return QStringLiteral("%1h ago").arg(secs / (60 * 60));
    }
    if (secs < 7 * 24 * 60 * 60) {
        return QStringLiteral("%1d ago").arg(secs / (24 * 60 * 60));
    }
    // From seven days on the local date is clearer than a count.
    return date(time);
}

QString Fmt::money(const std::optional<double>& amount, const QString& currency) {
    if (!amount) {
        return kAbsent;
    }
    UErrorCode status = U_ZERO_ERROR;
    const QString text = fromIcu(currencyFormatter(currency).formatDouble(*amount, status).toString(status));
    // If ICU fails, the amount is shown with two decimals and without its currency.
    return U_SUCCESS(status) ? text : QString::number(*amount, 'f', 2);
}

QString Fmt::fileSize(const std::optional<qint64>& bytes, bool showBytes) {
    constexpr qint64 kKibibyte = 1024;
    constexpr qint64 kMebibyte = 1024 * kKibibyte;
    // A size of zero or less gives an empty text, the same as a missing one.
    if (!bytes || *bytes <= 0) {
        return {};
    }
    // One decimal from 1,048,576 bytes on: 1,572,864 bytes give "1.5 MB".
    if (*bytes >= kMebibyte) {
        return QString::number(static_cast<double>(*bytes) / kMebibyte, 'f', 1) + QStringLiteral(" MB");
    }
    if (showBytes && *bytes < kKibibyte) {
        return QString::number(*bytes) + QStringLiteral(" B");
    }
    // Rounded to the nearest whole number, halves upwards: 1,536 bytes are 1.5 and give "2 KB".
    return QString::number(std::llround(static_cast<double>(*bytes) / kKibibyte)) + QStringLiteral(" KB");
}

QString Fmt::money(const Money& amount) {
    return exactMoney(amount, false);
}

QString Fmt::moneyWithCode(const Money& amount) {
    // ICU keeps the code off the digits with a no-break space; the screens use a plain one.
    return exactMoney(amount, true).replace(QChar(0x00A0), QLatin1Char(' '));
}

QString Fmt::initials(const QString& name) {
    // Runs of blanks, tabs and line breaks count as one separator, so a name made only of them has
    // no parts and gives "?".
    const QStringList parts = name.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        return QStringLiteral("?");
    }
    // A single word lends its first two characters, "Ada" giving "AD". Otherwise the first and
    // last words lend one each, so "Ada Marie Lovelace" gives "AL".
    if (parts.size() == 1) {
        return leading(parts.first(), 2).toUpper();
    }
    return (leading(parts.first(), 1) + leading(parts.last(), 1)).toUpper();
}

}  // namespace zelmo
