#pragma once

#include "core/utils/money/money.h"

#include "base/json.h"

#include <QString>
#include <QStringView>

#include <exception>
#include <optional>

namespace zelmo {

// How the membership pages show the backend's rows, which they take as they come: statuses,
// dates, pesos and the texts of failures.
class MembershipDisplay {
public:
    MembershipDisplay() = delete;

    // "payment_due" → "Payment Due": underscores become spaces and every word starts upper-case;
    // a missing value is "Unknown".
    static QString label(const Json& value);
    // The timestamp in local time, "Jan 5, 2026"; none when missing or unreadable.
    static std::optional<QString> optionalDate(const Json& value);
    // The same, "-" when there is no date to show.
    static QString date(const Json& value);
    // An amount in pesos, exactly; zero when missing or unreadable.
    static Money amount(const Json& value);
    // "PHP 1,234.50".
    static QString money(const Json& value);
    // A price typed into a form, in pesos (see TypedAmount); none when it is not one.
    static std::optional<Money> typedPrice(QStringView text);

    // A field of a row: its text when it is a non-empty string, else none. Rows that are not
    // objects have no fields.
    static std::optional<QString> text(const Json& row, const char* key);
    // A field of an embedded record ("profiles" → "full_name").
    static std::optional<QString> text(const Json& row, const char* embed, const char* key);
    // The field's value, null when absent.
    static const Json& field(const Json& row, const char* key);

    // The member a row belongs to, from its embedded "profiles": the name, else the e-mail, else "Member".
    static QString memberName(const Json& row);

    // A submission whose proof waits for a reviewer ("submitted" or "under_review").
    static bool awaitingReview(const Json& submission);
    // A bill with such a submission among its embedded "bill_payment_submissions": the bill keeps its
    // own status until the review, but it is being paid, and the backend takes no second proof meanwhile.
    static bool billAwaitingReview(const Json& bill);
    // The bill's status by the label rule, or "Awaiting Review" while a proof of it waits.
    static QString billStatus(const Json& bill);

    // The bill's latest submission (by "submitted_at") among its embedded "bill_payment_submissions";
    // null when it has none.
    static const Json* latestSubmission(const Json& bill);
    // Why a submission was rejected, as the member reads it: "Rejected: <the reviewer's reason>", or
    // "Rejected" without one; none for a submission not rejected.
    static std::optional<QString> rejection(const Json& submission);

    // What a failed read or write says to the user: the failure's own text.
    static QString failureText(std::exception_ptr failure);
};

}  // namespace zelmo
