#include "core/data/function_reply.h"

#include "core/errors/app_failure.h"

namespace zelmo {

namespace {

const Json* errorMember(const Json& reply) {
    if (!reply.is_object()) {
        return nullptr;
    }
    const auto it = reply.find("error");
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

}  // namespace zelmo
