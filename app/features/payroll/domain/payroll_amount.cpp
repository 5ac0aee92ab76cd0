#include "features/payroll/domain/payroll_amount.h"

#include "core/data/row_reader.h"
#include "core/utils/formatters/fmt.h"

namespace zelmo {
namespace {

const QString kCurrency = QStringLiteral("PHP");
constexpr int kMaxIntegerDigits = 12;

bool allDigits(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

Money PayrollAmount::zero() {
    return Money::zero(kCurrency);
}

std::optional<Money> PayrollAmount::parse(QStringView text) {
    text = text.trimmed();
    const bool negative = text.startsWith(u'-');
    const QStringView unsigned_ = negative || text.startsWith(u'+') ? text.mid(1) : text;
    const qsizetype point = unsigned_.indexOf(u'.');
    const QStringView whole = point < 0 ? unsigned_ : unsigned_.left(point);
    const QStringView fraction = point < 0 ? QStringView() : unsigned_.mid(point + 1);
    if ((whole.isEmpty() && fraction.isEmpty()) || whole.size() > kMaxIntegerDigits || !allDigits(whole) || !allDigits(fraction)) {
        return std::nullopt;
    }
    // Whole centavos, then one more when the digits past them are a half or more.
    const QString centavoText = whole.toString() + fraction.left(2).toString().leftJustified(2, QLatin1Char('0'));
    qint64 centavos = centavoText.toLongLong();
    if (fraction.size() > 2 && fraction[2] >= u'5') {
        ++centavos;
    }
    return Money::ofMinor(negative ? -centavos : centavos, kCurrency);
}

Money PayrollAmount::column(const RowReader& row, const char* key) {
    return row.money(key, kCurrency).value_or(zero());
}

Json PayrollAmount::toJson(const Money& amount) {
    return static_cast<double>(amount.minorUnits()) / 100;
}

QString PayrollAmount::peso(const Money& amount) {
    return Fmt::money(amount);
}

}  // namespace zelmo
