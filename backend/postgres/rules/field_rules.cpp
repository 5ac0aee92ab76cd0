// The database's checks of typed text, the same rules the application and the gateway apply:
//   internal.sms_fits(text) bool           whether a text message takes no more than 10 segments (SmsSegments)
//   internal.holds_placeholder(text) bool  whether a text still holds a template placeholder
//   internal.is_extension(text) bool       whether a text is a phone extension (ExtensionRule)
// Loaded by PostgreSQL itself: nothing may throw across its C frames, and an error is raised only after
// every C++ object of the call has gone.
#include "fields/extension_rule.h"
#include "fields/placeholders.h"
#include "sms/sms_segments.h"

#include <string_view>

extern "C" {
#include <postgres.h>

#include <fmgr.h>

PG_MODULE_MAGIC;

PG_FUNCTION_INFO_V1(zelmo_sms_fits);
PG_FUNCTION_INFO_V1(zelmo_holds_placeholder);
PG_FUNCTION_INFO_V1(zelmo_is_extension);
}

namespace {

std::string_view textArgument(FunctionCallInfo fcinfo) {
    const text* raw = PG_GETARG_TEXT_PP(0);
    return {VARDATA_ANY(raw), VARSIZE_ANY_EXHDR(raw)};
}

// -1 when the count could not be made (memory ran out), else whether the body fits.
int fitsOrFailed(std::string_view body) noexcept {
    try {
        return zelmo::SmsSegments::countUtf8(body).count <= zelmo::SmsSegments::kMaxSegments ? 1 : 0;
    } catch (...) {
        return -1;
    }
}

}  // namespace

extern "C" Datum zelmo_sms_fits(PG_FUNCTION_ARGS) {
    const int fits = fitsOrFailed(textArgument(fcinfo));
    if (fits < 0) {
        ereport(ERROR, (errcode(ERRCODE_INTERNAL_ERROR), errmsg("the message's length could not be counted")));
    }
    PG_RETURN_BOOL(fits == 1);
}

extern "C" Datum zelmo_holds_placeholder(PG_FUNCTION_ARGS) {
    PG_RETURN_BOOL(zelmo::Placeholders::any(textArgument(fcinfo)));
}

extern "C" Datum zelmo_is_extension(PG_FUNCTION_ARGS) {
    PG_RETURN_BOOL(zelmo::ExtensionRule::isValid(textArgument(fcinfo)));
}
