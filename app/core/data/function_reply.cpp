#include "core/data/function_reply.h"

#include "core/errors/app_failure.h"

namespace zelmo {

std::optional<QString> FunctionReply::error(const Json& reply) {
    if (!reply.is_object()) {
        return std::nullopt;
    }
    const auto it = reply.find("error");
    if (it == reply.end() || it->is_null()) {
        return std::nullopt;
    }
    return QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump());
}

void FunctionReply::throwIfError(const Json& reply) {
    if (auto message = error(reply)) {
        throw AppFailure(*std::move(message));
    }
}

}  // namespace zelmo
