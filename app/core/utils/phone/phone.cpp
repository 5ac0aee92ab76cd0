#include "core/utils/phone/phone.h"

#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include <QHash>
#include <QStringView>


namespace zelmo {
namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

constexpr auto kHomeRegion = "US";

const PhoneNumberUtil& util() {
    return *PhoneNumberUtil::GetInstance();
}

std::optional<PhoneNumber> parse(const QString& text, const char* region) {
    PhoneNumber number;
    if (util().Parse(text.toStdString(), region, &number) != PhoneNumberUtil::NO_PARSING_ERROR) {
        return std::nullopt;
    }
    return number;
}

std::optional<PhoneNumber> parseValid(const QString& text, const char* region) {
    auto number = parse(text, region);
    return number && util().IsValidNumber(*number) ? number : std::nullopt;
}

// Text with "+" is read by its country code; text after an international exit code ("00", "011") is
// read as if the exit code were "+"; anything else, or a country code that does not exist, as US.
std::optional<PhoneNumber> parseWithoutRegion(const QString& text) {
    if (text.startsWith(QLatin1Char('+'))) {
        return parse(text, "ZZ");
    }
    for (const auto exitCode : {QLatin1String("011"), QLatin1String("00")}) {
        if (text.startsWith(exitCode)) {
            if (auto number = parse(QLatin1Char('+') + text.mid(exitCode.size()), "ZZ")) {
                return number;
            }
            break;
        }
    }
    return parse(text, kHomeRegion);
}

QString formatted(const PhoneNumber& number, PhoneNumberUtil::PhoneNumberFormat style) {
    std::string out;
    util().Format(number, style, &out);
    return QString::fromStdString(out).remove(QLatin1Char(' '));
}

// A best guess from the digits alone, for numbers the parser cannot place.
std::optional<QString> fallbackE164(const QString& trimmed) {
    const QString digits = Phone::digits(trimmed);
    const QString plus = QStringLiteral("+");
    if (digits.isEmpty()) {
        return std::nullopt;
    }
    if (trimmed.startsWith(QLatin1Char('+'))) {
        return plus + digits;
    }
    if (digits.size() == 10) {
        return QStringLiteral("+1") + digits;
    }
    if (digits.size() == 11 && digits.startsWith(QLatin1Char('1'))) {
        return plus + digits;
    }
    if (digits.startsWith(QLatin1String("00"))) {
        // An exit code with nothing after it is not a number.
        return digits.size() > 2 ? std::optional(plus + digits.mid(2)) : std::nullopt;
    }
    if (digits.size() < 7) {
        return std::nullopt;
    }
    return plus + digits;
}

// Tables and imports ask for the same numbers again and again (every rebuild of a table's rows, every
// repeated row of a list), and the parser costs tens of microseconds a number: each thread keeps the
// answers it found, up to a bound.
std::optional<QString> cachedE164(const QString& trimmed) {
    constexpr qsizetype kKeptAnswers = 50000;
    thread_local QHash<QString, std::optional<QString>> answers;
    if (const auto found = answers.constFind(trimmed); found != answers.constEnd()) {
        return *found;
    }
    if (answers.size() >= kKeptAnswers) {
        answers.clear();
    }
    const auto number = trimmed.startsWith(QLatin1Char('+')) ? parseValid(trimmed, "ZZ") : parseValid(trimmed, kHomeRegion);
    std::optional<QString> e164 = number ? formatted(*number, PhoneNumberUtil::E164) : fallbackE164(trimmed);
    answers.insert(trimmed, e164);
    return e164;
}

QString formatUs(QStringView tenDigits) {
    return QStringLiteral("(%1) %2-%3")
        .arg(tenDigits.left(3), tenDigits.mid(3, 3), tenDigits.mid(6));
}

}  // namespace

std::optional<QString> Phone::toE164(const std::optional<QString>& text) {
    if (!text) {
        return std::nullopt;
    }
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return cachedE164(trimmed);
}

bool Phone::isDialable(const std::optional<QString>& text) {
    const auto e164 = toE164(text);
    return e164 && e164->size() >= 8;
}

QString Phone::format(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty()) {
        return QString();
    }
    if (const auto number = parseWithoutRegion(*text); number && util().IsValidNumber(*number)) {
        std::string region;
        util().GetRegionCodeForNumber(*number, &region);
        if (region == kHomeRegion) {
            std::string national;
            util().Format(*number, PhoneNumberUtil::NATIONAL, &national);
            return QString::fromStdString(national);
        }
        return formatted(*number, PhoneNumberUtil::E164);
    }
    const QString digits = Phone::digits(*text);
    if (digits.size() == 11 && digits.startsWith(QLatin1Char('1'))) {
        return formatUs(QStringView(digits).mid(1));
    }
    // Ten digits after a "+" begin with a country code: read as a US number they would lose a digit
    // and show another number ("+1287255602" is not "(128) 725-5602").
    if (digits.size() == 10 && !text->trimmed().startsWith(QLatin1Char('+'))) {
        return formatUs(digits);
    }
    return *text;
}

QString Phone::formatAsTyped(const QString& text) {
    if (text.startsWith(QLatin1Char('+'))) {
        return text;
    }
    const QString digits = Phone::digits(text);
    const QStringView d(digits);
    if (digits.size() <= 3) {
        return digits;
    }
    if (digits.size() <= 6) {
        return QStringLiteral("(%1) %2").arg(d.left(3), d.mid(3));
    }
    if (digits.size() <= 10) {
        return formatUs(d);
    }
    return QLatin1Char('+') + digits;
}

QString Phone::digits(QStringView text) {
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits.append(c);
        }
    }
    return digits;
}

Phone::Completeness Phone::completeness(const QString& text) {
    const auto number = parse(text, text.startsWith(QLatin1Char('+')) ? "ZZ" : kHomeRegion);
    if (!number) {
        return Completeness::none;
    }
    if (util().IsValidNumber(*number)) {
        return Completeness::valid;
    }
    return util().IsPossibleNumber(*number) ? Completeness::possible : Completeness::none;
}

}  // namespace zelmo
