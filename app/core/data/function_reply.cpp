/*
 * Finds the refusal in an edge function's JSON reply and turns it into an AppFailure. The lookup
 * is shared by error and errorText, which differ in how they treat an "error" that is not a text.
 * The coroutine object looks for a refusal on both paths, in the details of a thrown FunctionError
 * and in a reply that arrived normally.
 */
#include "core/data/function_reply.h"

#include "core/errors/app_failure.h"

#include "supabase/errors.h"

#include <stdexcept>

namespace zelmo {

namespace {

const Json* errorMember(const Json& reply) {
    if (!reply.is_object()) {
        return nullptr;
    }
    const auto it = reply.find("error");
    // The pointer leads into `reply` and is valid only as long as that is.
    return it == reply.end() || it->is_null() ? nullptr : &*it;
}

}  // namespace

std::optional<QString> FunctionReply::error(const Json& reply) {
    const Json* error = errorMember(reply);
    if (!error) {
        return std::nullopt;
    }
    return QString::fromStdString(error->is_string() ? error->get<std::string>() : error->dump());
}

std::optional<QString> FunctionReply::errorText(const Json& reply) {
    const Json* error = errorMember(reply);
    if (!error || !error->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(error->get<std::string>());
}

void FunctionReply::throwIfError(const Json& reply) {
    if (auto message = error(reply)) {
        throw AppFailure(*std::move(message));
    }
}

QCoro::Task<Json> FunctionReply::object(QCoro::Task<Json> call) {
    Json reply;
    try {
        reply = co_await std::move(call);
    } catch (const supabase::FunctionError& failure) {
        if (const auto text = errorText(failure.details())) {
            throw AppFailure(*text);
        }
        throw AppFailure::from(std::current_exception());
    } catch (...) {
        throw AppFailure::from(std::current_exception());
    }
    // Checked outside the try block, so that the AppFailure thrown here does not land in the
    // catch-all above.
    if (const auto text = errorText(reply)) {
        throw AppFailure(*text);
    }
    if (reply.is_null()) {
        co_return Json::object();
    }
    if (!reply.is_object()) {
        throw AppFailure::from(std::make_exception_ptr(std::runtime_error("edge function reply is not an object")));
    }
    co_return reply;
}

}  // namespace zelmo
