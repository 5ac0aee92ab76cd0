// internal.phone_e164(text): the database's check of a phone number, the same rule the application
// and the gateway apply (DialableNumber), so that a row refused on a form is refused when written by
// any other client too. Loaded by PostgreSQL itself: nothing may throw across its C frames, and an
// error is raised only after every C++ object of the call has gone.
#include "phone/dialable_number.h"

#include <cstring>
#include <string_view>

extern "C" {
#include <postgres.h>

#include <fmgr.h>
#include <utils/builtins.h>

PG_MODULE_MAGIC;

PG_FUNCTION_INFO_V1(zelmo_phone_e164);
}

namespace {

// "+" and at most fifteen digits.
constexpr std::size_t kMaxE164 = 16;

struct Answer {
    char e164[kMaxE164 + 1] = {};
    std::size_t length = 0;
    bool failed = false;
};

Answer e164Of(std::string_view written) noexcept {
    Answer answer;
    try {
        if (const auto number = zelmo::DialableNumber::e164(written); number && number->size() <= kMaxE164) {
            std::memcpy(answer.e164, number->data(), number->size());
            answer.length = number->size();
        }
    } catch (...) {
        answer.failed = true;
    }
    return answer;
}

}  // namespace

extern "C" Datum zelmo_phone_e164(PG_FUNCTION_ARGS) {
    const text* raw = PG_GETARG_TEXT_PP(0);
    const Answer answer = e164Of(std::string_view(VARDATA_ANY(raw), VARSIZE_ANY_EXHDR(raw)));
    if (answer.failed) {
        ereport(ERROR, (errcode(ERRCODE_INTERNAL_ERROR), errmsg("the phone number could not be checked")));
    }
    if (answer.length == 0) {
        PG_RETURN_NULL();
    }
    PG_RETURN_TEXT_P(cstring_to_text_with_len(answer.e164, static_cast<int>(answer.length)));
}
