/*
 * Turns a captured exception into display text by rethrowing it and letting the first matching
 * handler choose the wording; a null pointer gives an empty string.
 */
#include "features/voicemail/presentation/error_text_form.h"

#include "core/errors/app_failure.h"

namespace zelmo {

QString errorTextForm(std::exception_ptr error) {
    if (!error) {
        return {};
    }
    try {
        std::rethrow_exception(error);
    } catch (const AppFailure& failure) {
        return failure.toString();
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

}  // namespace zelmo
