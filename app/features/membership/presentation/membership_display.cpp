/*
 * Turns the backend's membership rows into display text, money and yes/no answers for the pages.
 * Lookups go through `field`, which yields a null value instead of failing, so a reader can chain
 * through an absent embedded record and end at its own fallback. The review helpers build on the
 * same lookups to decide whether a bill counts as waiting and which submission is the latest.
 * Nothing is kept between calls apart from constants.
 */
#include "features/membership/presentation/membership_display.h"

#include "core/data/backend_timestamp.h"
#include "core/utils/formatters/fmt.h"
#include "core/utils/money/typed_amount.h"
#include "features/membership/application/membership_write.h"

#include <QStringList>

#include <algorithm>

namespace zelmo {
namespace {

const QString kPeso = QStringLiteral("PHP");

// Values that are not strings come out as their JSON text, so 3 reads "3" and true reads "true".
QString textOf(const Json& value) {
    if (value.is_null()) {
        return QStringLiteral("unknown");
    }
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
}

}  // namespace

QString MembershipDisplay::label(const Json& value) {
    QStringList words = textOf(value).replace(QLatin1Char('_'), QLatin1Char(' ')).split(QLatin1Char(' '));
    for (QString& word : words) {
        // A doubled underscore leaves an empty word, which has no first character to change. Only
        // the first letter is touched: "GCASH_paid" becomes "GCASH Paid".
        if (!word.isEmpty()) {
            word[0] = word[0].toUpper();
        }
    }
    return words.join(QLatin1Char(' '));
}

std::optional<QString> MembershipDisplay::optionalDate(const Json& value) {
    const std::optional<QDateTime> time = BackendTimestamp::fromJson(value);
    if (!time || !time->isValid()) {
        return std::nullopt;
    }
    return Fmt::date(time);
}

QString MembershipDisplay::date(const Json& value) {
    return optionalDate(value).value_or(QStringLiteral("-"));
}

Money MembershipDisplay::amount(const Json& value) {
    return Money::fromJson(value, kPeso, Money::ExtraDigits::roundHalfEven).value_or(Money::zero(kPeso));
}

QString MembershipDisplay::money(const Json& value) {
    return Fmt::moneyWithCode(amount(value));
}

std::optional<Money> MembershipDisplay::typedPrice(QStringView text) {
    return TypedAmount::parse(text, kPeso);
}

const Json& MembershipDisplay::field(const Json& row, const char* key) {
    // Static, because the function returns a reference and the null must outlive the call. Any
    // other result points into `row`, so the row has to outlive it.
    static const Json kNull;
    if (!row.is_object()) {
        return kNull;
    }
    const auto it = row.find(key);
    return it == row.end() ? kNull : *it;
}

std::optional<QString> MembershipDisplay::text(const Json& row, const char* key) {
    const Json& value = field(row, key);
    if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
        return std::nullopt;
    }
    return QString::fromStdString(value.get<std::string>());
}

std::optional<QString> MembershipDisplay::text(const Json& row, const char* embed, const char* key) {
    return text(field(row, embed), key);
}

QString MembershipDisplay::failureText(std::exception_ptr failure) { return MembershipWrite::failureText(std::move(failure)); }

QString MembershipDisplay::memberName(const Json& row) {
    return text(row, "profiles", "full_name").value_or(text(row, "profiles", "email").value_or(QStringLiteral("Member")));
}

bool MembershipDisplay::awaitingReview(const Json& submission) {
    const std::optional<QString> status = text(submission, "status");
    // An absent status is an empty optional and equals neither text, so such a submission is not
    // waiting.
    return status == QLatin1String("submitted") || status == QLatin1String("under_review");
}

bool MembershipDisplay::billAwaitingReview(const Json& bill) {
    const Json& submissions = field(bill, "bill_payment_submissions");
    return submissions.is_array() && std::any_of(submissions.begin(), submissions.end(), &awaitingReview);
}

// The pointer leads into `bill` and is good only while the bill lives unchanged. The comparison is
// strict, so the first of two equal times wins, and a submission without a time counts as empty
// text and loses to a dated one.
const Json* MembershipDisplay::latestSubmission(const Json& bill) {
    const Json& submissions = field(bill, "bill_payment_submissions");
    if (!submissions.is_array()) {
        return nullptr;
    }
    const Json* latest = nullptr;
    for (const Json& submission : submissions) {
        // ISO 8601 instants of one zone order as text.
        if (latest == nullptr || text(submission, "submitted_at").value_or(QString()) > text(*latest, "submitted_at").value_or(QString())) {
            latest = &submission;
        }
    }
    return latest;
}

std::optional<QString> MembershipDisplay::rejection(const Json& submission) {
    if (text(submission, "status") != QLatin1String("rejected")) {
        return std::nullopt;
    }
    // Trimming first makes a note of nothing but spaces read as plain "Rejected".
    const QString note = text(submission, "note").value_or(QString()).trimmed();
    return note.isEmpty() ? QStringLiteral("Rejected") : QStringLiteral("Rejected: ") + note;
}

QString MembershipDisplay::billStatus(const Json& bill) {
    return billAwaitingReview(bill) ? QStringLiteral("Awaiting Review") : label(field(bill, "status"));
}

}  // namespace zelmo
