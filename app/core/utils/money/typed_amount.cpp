#include "core/utils/money/typed_amount.h"

#include <algorithm>

namespace zelmo {
namespace {

constexpr int kMaxIntegerDigits = 12;

bool allDigits(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

std::optional<Money> TypedAmount::parse(QStringView text, const QString& currency) {
    text = text.trimmed();
    const bool negative = text.startsWith(u'-');
    const QStringView unsigned_ = negative || text.startsWith(u'+') ? text.mid(1) : text;
    const qsizetype point = unsigned_.indexOf(u'.');
    const QStringView whole = point < 0 ? unsigned_ : unsigned_.left(point);
    const QStringView fraction = point < 0 ? QStringView() : unsigned_.mid(point + 1);
    if ((whole.isEmpty() && fraction.isEmpty()) || whole.size() > kMaxIntegerDigits || !allDigits(whole) ||
        !allDigits(fraction)) {
        return std::nullopt;
    }
    // Whole minor units, then one more when the digits past them are a half or more.
    const int digits = Money::zero(currency).fractionDigits();
    const QString minorText = whole.toString() + fraction.left(digits).toString().leftJustified(digits, QLatin1Char('0'));
    qint64 minor = minorText.toLongLong();
    if (fraction.size() > digits && fraction[digits] >= u'5') {
        ++minor;
    }
    return Money::ofMinor(negative ? -minor : minor, currency);
}

}  // namespace zelmo
