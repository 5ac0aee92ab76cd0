#include "core/errors/server_messages.h"

#include "sms/sms_segments.h"

#include <array>
#include <string_view>

namespace zelmo {
namespace {

struct Entry {
    std::string_view hint;
    // The client's words; empty for the server's own.
    std::string_view words;
};

// One line per code the server raises with.
constexpr std::array kTable = {
    // Refusals by kind, raised with the sentence the person should read.
    Entry{"forbidden", {}},
    Entry{"not_found", {}},
    Entry{"invalid", {}},
    Entry{"not_allowed", {}},
    Entry{"too_long", {}},
    Entry{"conflict", {}},
    Entry{"locked", {}},
    Entry{"taken", {}},
    Entry{"retry", {}},
    Entry{"refused", {}},
    // Refusals whose code a caller also acts on.
    Entry{"user_not_found", {}},
    Entry{"own_account", {}},
    Entry{"inactive", {}},
    Entry{"email_taken", {}},
    Entry{"extension_taken", {}},
    Entry{"no_caller_id", {}},
    Entry{"no_credential", {}},
    Entry{"not_your_line", {}},
    Entry{"dnc", {}},
    Entry{"proof_required", {}},
    Entry{"reference_required", {}},
    Entry{"amount_mismatch", {}},
    Entry{"payment_not_found", {}},
    Entry{"already_reviewed", {}},
    Entry{"bill_not_found", {}},
    Entry{"bill_not_payable", {}},
    Entry{"awaiting_review", {}},
    Entry{"reason_required", {}},
    Entry{"reopen", {}},
    Entry{"file_kind", {}},
    // The rules of typed text, in the words the forms use.
    Entry{"sms_placeholder", {}},
    Entry{"sms_too_long", SmsSegments::kTooLong},
};

}  // namespace

std::optional<QString> ServerMessages::forHint(const QString& hint, const QString& serverMessage) {
    for (const Entry& entry : kTable) {
        if (hint == QLatin1String(entry.hint.data(), qsizetype(entry.hint.size()))) {
            if (entry.words.empty()) {
                return serverMessage;
            }
            return QString::fromUtf8(entry.words.data(), qsizetype(entry.words.size()));
        }
    }
    return std::nullopt;
}

}  // namespace zelmo
