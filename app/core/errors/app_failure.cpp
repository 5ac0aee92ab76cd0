/*
 * Turns a caught error into an AppFailure that carries a sentence for the user, a machine code and
 * the underlying error as its cause. For a std::exception both from() overloads end in classify(),
 * which tests the type kind by kind and takes the wording from failure_texts. They differ in how
 * they get the cause: one is handed it, the other reuses the exception being handled or makes a
 * copy.
 */
#include "core/errors/app_failure.h"

#include "core/errors/failure_texts.h"
#include "core/errors/row_type_error.h"

#include "supabase/errors.h"

namespace zelmo {
namespace {

using namespace zelmo::supabase;

// The exception being handled right now, when `error` is that very object (the usual
// `catch (const std::exception& e) { throw AppFailure::from(e); }`), so the cause keeps its full type.
std::exception_ptr currentIfSame(const std::exception& error) {
    const std::exception_ptr current = std::current_exception();
    if (!current) {
        return nullptr;
    }
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& handled) {
        // Identity is judged by address. Inside a handler for some other error this gives null,
        // and from() copies `error` instead of recording the wrong cause.
        return &handled == &error ? current : nullptr;
    } catch (...) {
    }
    return nullptr;
}

// Outside a handler the error has to be copied; the kinds we know are copied as themselves.
template <typename Kind, typename... Rest>
std::exception_ptr copyAsKnownKind(const std::exception& error) {
    // The first kind that fits wins, so a derived kind must be listed before its base, or the copy
    // would be sliced down to the base.
    if (const auto* known = dynamic_cast<const Kind*>(&error)) {
        return std::make_exception_ptr(*known);
    }
    if constexpr (sizeof...(Rest) > 0) {
        return copyAsKnownKind<Rest...>(error);
    } else {
        // A type outside the list keeps only its what() text.
        return std::make_exception_ptr(std::runtime_error(error.what()));
    }
}

AppFailure generic(std::exception_ptr cause) {
    return AppFailure(QString::fromUtf8(failure_texts::kGeneric), QStringLiteral("unknown"), std::move(cause));
}

}  // namespace

// m_what is built from the member because the parameter has already been moved from; this relies
// on m_message being declared before m_what.
AppFailure::AppFailure(QString message, std::optional<QString> code, std::exception_ptr cause)
    : m_message(std::move(message)), m_code(std::move(code)), m_cause(std::move(cause)),
      m_what(m_message.toStdString()) {}

QString AppFailure::toString() const {
    return QStringLiteral("AppFailure(%1): %2").arg(m_code.value_or(QStringLiteral("null")), m_message);
}

AppFailure AppFailure::from(std::exception_ptr error) noexcept {
    if (!error) {
        // Rethrowing a null exception_ptr is undefined, so null is answered before the try block.
        return generic(nullptr);
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return classify(e, error);
    } catch (...) {
        return generic(error);
    }
}

AppFailure AppFailure::from(const std::exception& error) noexcept {
    std::exception_ptr cause = currentIfSame(error);
    if (!cause) {
        cause = copyAsKnownKind<AuthSessionMissingError, AuthError, PostgrestError, StorageError,
                                FunctionError, RealtimeError, NetworkError, RowTypeError>(error);
    }
    return classify(error, std::move(cause));
}

AppFailure AppFailure::classify(const std::exception& error, std::exception_ptr cause) {
    namespace texts = failure_texts;
    // The failure keeps its own cause and `cause` is dropped, so passing through several layers of
    // from() does not wrap a failure in another.
    if (const auto* failure = dynamic_cast<const AppFailure*>(&error)) {
        return *failure;
    }
    if (const auto* auth = dynamic_cast<const AuthError*>(&error)) {
        return AppFailure(texts::auth(auth->code(), auth->httpStatus(), auth->message()), QStringLiteral("auth"), std::move(cause));
    }
    if (const auto* db = dynamic_cast<const PostgrestError*>(&error)) {
        return AppFailure(texts::database(db->code(), db->message(), db->details(), db->hint()), db->code(), std::move(cause));
    }
    if (const auto* storage = dynamic_cast<const StorageError*>(&error)) {
        return AppFailure(texts::storage(storage->message()), storage->statusCode(), std::move(cause));
    }
    if (const auto* function = dynamic_cast<const FunctionError*>(&error)) {
        return AppFailure(texts::edgeFunction(function->status(), function->details()),
                          texts::edgeFunctionCode(function->details()), std::move(cause));
    }
    // Decided before any text is searched, because what() contains a column name that should not
    // influence the result.
    if (dynamic_cast<const RowTypeError*>(&error) != nullptr) {
        return generic(std::move(cause));
    }
    // An error of none of the types above still counts as a network failure when its what()
    // contains, for example, "SocketException".
    if (dynamic_cast<const NetworkError*>(&error) != nullptr ||
        texts::looksLikeNetworkFailure(QString::fromUtf8(error.what()))) {
        return AppFailure(QString::fromUtf8(texts::kNetwork), QStringLiteral("network"), std::move(cause));
    }
    return generic(std::move(cause));
}

}  // namespace zelmo
