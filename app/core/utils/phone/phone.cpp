#include "core/utils/phone/phone.h"

#include "phone/dialable_number.h"

#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include <QHash>
#include <QStringView>

#include <algorithm>

namespace zelmo {
namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

constexpr auto kHomeRegion = "US";

const PhoneNumberUtil& util() {
    return *PhoneNumberUtil::GetInstance();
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
    const std::optional<std::string> number = DialableNumber::e164(trimmed.toStdString());
    std::optional<QString> e164 = number ? std::optional(QString::fromStdString(*number)) : std::nullopt;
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
    return toE164(text).has_value();
}

QString Phone::format(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty()) {
        return QString();
    }
    PhoneNumber number;
    if (const std::optional<QString> e164 = toE164(text);
        e164 && util().Parse(e164->toStdString(), "ZZ", &number) == PhoneNumberUtil::NO_PARSING_ERROR) {
        std::string region;
        util().GetRegionCodeForNumber(number, &region);
        if (region == kHomeRegion) {
            std::string national;
            util().Format(number, PhoneNumberUtil::NATIONAL, &national);
            return QString::fromStdString(national);
        }
        return *e164;
    }
    // Text with letters is shown as written: its digits alone would show a number nobody wrote.
    if (std::any_of(text->cbegin(), text->cend(), [](QChar c) { return c.isLetter(); })) {
        return *text;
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

}  // namespace zelmo
