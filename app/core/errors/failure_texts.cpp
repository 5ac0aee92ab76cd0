/*
 * Chooses the sentence a user reads for each kind of backend failure: sign-in, database, storage
 * and edge function. The choice generally goes from the firmest evidence to the weakest, with
 * codes and constraint names first, then the message text or status, and a fixed sentence last.
 * Technical database text is replaced, while messages that open like a sentence for people may
 * pass through. The functions keep no state beyond constant tables, and AppFailure::classify()
 * calls them once it knows the error's type.
 */
#include "core/errors/failure_texts.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>

namespace zelmo::failure_texts {
namespace {

using Pair = std::pair<const char*, const char*>;

// Server messages written for people start with one of these; anything else is technical.
bool isHumanReadable(const QString& serverMessage) {
    // Case matters, and the trailing space demands a whole first word: "Not allowed here" passes,
    // "Notify failed" does not.
    static const std::array prefixes = {"Only ", "You ", "Not ", "Call records ", "That ", "This "};
    for (const char* prefix : prefixes) {
        if (serverMessage.startsWith(QLatin1String(prefix))) {
            return true;
        }
    }
    return false;
}

QString passThroughOr(const QString& serverMessage, const char* fallback) {
    return isHumanReadable(serverMessage) ? serverMessage : QString::fromUtf8(fallback);
}

// A JSON string is unwrapped because dump() would escape the quotes inside it, and
// checkViolation() searches for constraint names between plain quotes.
QString jsonAsText(const Json& value) {
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    return QString::fromStdString(value.dump());  // null prints as "null"
}

QString uniqueViolation(const QString& serverMessage, const Json& details) {
    // Earlier constraints win when a message happens to name several.
    static const std::array<Pair, 6> constraints = {{
        {"phone_numbers_phone_number_key", "That phone number is already in this account."},
        {"contacts_primary_e164_key", "A contact with that phone number already exists."},
        {"profiles_email_key", "An account with that email already exists."},
        {"profiles_extension_key", "That extension is already taken."},
        {"sms_threads_our_number_contact_number_key", "That conversation already exists."},
        {"phone_numbers_one_per_user_idx", "That user already has a number assigned."},
    }};
    // The constraint may be named in the message or in the details, so both are searched as one
    // text.
    const QString haystack = serverMessage + QLatin1Char(' ') + jsonAsText(details);
    for (const auto& [constraint, text] : constraints) {
        if (haystack.contains(QLatin1String(constraint))) {
            return QString::fromUtf8(text);
        }
    }
    return QStringLiteral("That record already exists.");
}

// The column of a "<table>_<column>_length" check that a row of "<table>" broke, as a label: the
// database's message names both the relation and the constraint.
std::optional<QString> tooLongField(const QString& serverMessage) {
    // For relation "contacts" and constraint "contacts_first_name_length" the groups capture
    // contacts and contacts_first_name. Cutting the table name and its underscore leaves
    // first_name, which becomes the label "First name".
    static const QRegularExpression broken(QStringLiteral(R"re(relation "(\w+)" violates check constraint "(\w+)_length")re"));
    const QRegularExpressionMatch match = broken.match(serverMessage);
    const QString table = match.captured(1);
    const QString constraint = match.captured(2);
    // The constraint has to begin with the table's name, since the cut below removes that many
    // characters plus one without looking at them. After a failed match both captures are null
    // strings, and the result is empty.
    if (!match.hasMatch() || !constraint.startsWith(table + QLatin1Char('_'))) {
        return std::nullopt;
    }
    QString label = constraint.mid(table.size() + 1).replace(QLatin1Char('_'), QLatin1Char(' '));
    label[0] = label[0].toUpper();
    return label;
}

// A refused value names its field and the rule it broke when the constraint is one a form can reach;
// the others keep the general sentence.
QString checkViolation(const QString& serverMessage, const Json& details) {
    static const std::array<Pair, 10> constraints = {{
        {"telnyx_settings_spend_limit_check", "Monthly spend limit cannot be negative."},
        {"phone_numbers_forward_needs_number", "Forwarding needs a dialable number to forward to."},
        {"phone_numbers_after_hours_forward_needs_number", "Forwarding after hours needs a dialable number to forward to."},
        {"telnyx_settings_retention_check", "Retention (days) must be at least 1."},
        {"phone_numbers_ring_timeout_check", "The ring time must be between 1 and 600 seconds."},
        {"ring_groups_ring_timeout_check", "The ring time must be between 1 and 600 seconds."},
        {"bookings_age_check", "Age must be between 1 and 130."},
        {"smtp_settings_from_email_check", "From email must be an email address."},
        {"smtp_settings_reply_to_check", "Reply-to must be an email address."},
        {"attendance_time_out_after_time_in", "Time out must be after time in."},
    }};
    // The server's own check of a phone number words its refusal as the forms do.
    if (serverMessage == QLatin1String(kNotDialable)) {
        return serverMessage;
    }
    const QString haystack = serverMessage + QLatin1Char(' ') + jsonAsText(details);
    // Length checks are recognised by their naming pattern, so a new "<table>_<column>_length"
    // constraint needs no entry in the table above. For the label "First name" the user reads
    // "First name is too long."
    if (const std::optional<QString> field = tooLongField(serverMessage)) {
        return *field + QStringLiteral(" is too long.");
    }
    for (const auto& [constraint, text] : constraints) {
        // Whole names only: one constraint's name can start another's.
        if (haystack.contains(QLatin1Char('"') + QLatin1String(constraint) + QLatin1Char('"'))) {
            return QString::fromUtf8(text);
        }
    }
    // The server's text is not passed through here, even when it opens like a sentence for people.
    return QStringLiteral("One of the values entered is not allowed.");
}

// The result points into `details` and is valid only as long as that object is. Null covers a
// value that is no object, a missing key and an entry that is not a string, so a caller can read a
// non-null result as a string without checking its type.
const Json* textEntry(const Json& details, const char* key) {
    if (!details.is_object()) {
        return nullptr;
    }
    const auto it = details.find(key);
    return it != details.end() && it->is_string() ? &*it : nullptr;
}

}  // namespace

QString auth(const std::optional<QString>& code, int httpStatus, const QString& serverMessage) {
    static const QString incorrect = QStringLiteral("Incorrect email or password.");
    static const QString unconfirmed =
        QStringLiteral("This account has not been confirmed. Ask a super admin to activate it.");
    static const QString tooMany = QStringLiteral("Too many attempts. Wait a moment and try again.");
    // The server names a deactivated account only to someone who gave the right password.
    static const QString deactivated = QStringLiteral("This account has been deactivated. Contact a super admin.");
    // The entries hold the addresses of the sentences above, which therefore have to be static
    // like the table. The three rate limits share one sentence.
    static const std::array<std::pair<const char*, const QString*>, 6> byCode = {{
        {"invalid_credentials", &incorrect},
        {"email_not_confirmed", &unconfirmed},
        {"over_request_rate_limit", &tooMany},
        {"over_email_send_rate_limit", &tooMany},
        {"over_sms_send_rate_limit", &tooMany},
        {"user_banned", &deactivated},
    }};
    // An unlisted code is not final: the search goes on with the status and then the message.
    if (code) {
        for (const auto& [known, text] : byCode) {
            if (*code == QLatin1String(known)) {
                return *text;
            }
        }
    }
    if (httpStatus == 429) {
        return tooMany;
    }
    // Older servers send no code, or an OAuth-style "invalid_grant" for every refused grant.
    const QString lower = serverMessage.toLower();
    // The phrases are lower case, so they are compared with the lowered message. Code
    // "invalid_grant" with status 400 and "Invalid login credentials" passes the table and the 429
    // test and is recognised here.
    if (lower.contains(QLatin1String("invalid login credentials"))) {
        return incorrect;
    }
    if (lower.contains(QLatin1String("email not confirmed"))) {
        return unconfirmed;
    }
    if (lower.contains(QLatin1String("rate limit")) || lower.contains(QLatin1String("too many"))) {
        return tooMany;
    }
    if (lower.contains(QLatin1String("has been deactivated"))) {
        return deactivated;
    }
    return QStringLiteral("Sign-in failed. Please try again.");
}

QString database(const std::optional<QString>& code, const QString& serverMessage, const Json& details) {
    static const std::array<Pair, 4> fixed = {{
        {"23503", "That record is still referenced elsewhere and cannot be removed."},
        {"23502", "A required field was left empty."},
        {"P0002", "That record no longer exists."},
        {"PGRST116", "No matching record was found."},
    }};
    // An absent code equals none of these literals and so reaches the last line of the function.
    // For 42501, "Only admins can do this" is shown as it stands, while "permission denied for
    // table contacts" gives way to the fallback.
    if (code == QLatin1String("42501") || code == QLatin1String("PGRST301")) {
        return passThroughOr(serverMessage, "You do not have permission to do that.");
    }
    if (code == QLatin1String("23505")) {
        return uniqueViolation(serverMessage, details);
    }
    if (code == QLatin1String("23514")) {
        return checkViolation(serverMessage, details);
    }
    // These codes get their sentence whatever the server wrote, even if its message would count as
    // readable.
    for (const auto& [fixedCode, text] : fixed) {
        if (code == QLatin1String(fixedCode)) {
            return QString::fromUtf8(text);
        }
    }
    return passThroughOr(serverMessage, "The server rejected that request. Review the form and try again.");
}

QString storage(const QString& serverMessage) {
    return QStringLiteral("File storage error: ") + serverMessage;
}

// The function's own words win over the status: first a text under "error", then a non-empty bare
// string. Status 403 with {"error": "Line is busy"} gives "Line is busy"; with an empty object it
// gives the permission sentence.
QString edgeFunction(int status, const Json& details) {
    if (const Json* error = textEntry(details, "error")) {
        return QString::fromStdString(error->get<std::string>());
    }
    if (details.is_string() && !details.get<std::string>().empty()) {
        return QString::fromStdString(details.get<std::string>());
    }
    switch (status) {
    case 401:
        return QStringLiteral("Your session has expired. Sign in again.");
    case 403:
        return QStringLiteral("You do not have permission to do that.");
    case 429:
        return QStringLiteral("Too many requests. Wait a moment and try again.");
    case 502:
        return QStringLiteral("The telephony provider is not responding. Try again shortly.");
    default:
        return QStringLiteral("The server could not complete that action.");
    }
}

// A numeric "code" is treated like a missing one, because textEntry() accepts strings only.
QString edgeFunctionCode(const Json& details) {
    if (const Json* code = textEntry(details, "code")) {
        return QString::fromStdString(code->get<std::string>());
    }
    return QStringLiteral("edge_function");
}

// The match is case-sensitive and looks anywhere in the text. AppFailure::classify() relies on it
// for errors whose type does not already mark them as network failures.
bool looksLikeNetworkFailure(const QString& text) {
    return text.contains(QLatin1String("SocketException")) || text.contains(QLatin1String("Failed host lookup")) ||
           text.contains(QLatin1String("ClientException"));
}

}  // namespace zelmo::failure_texts
