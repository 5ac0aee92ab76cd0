#pragma once

#include "base/json.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace zelmo {

// Reading the replies of edge functions that answer 2xx with {"error": ...} when they refuse.
class FunctionReply {
public:
    FunctionReply() = delete;

    // The reply's "error" member when the reply is an object holding one that is not null: a text as
    // itself, any other value as its JSON text.
    static std::optional<QString> error(const Json& reply);
    // The reply's "error" member only when it is a text; any other value counts as no refusal.
    static std::optional<QString> errorText(const Json& reply);
    // Throws AppFailure (message only, no code) with error(reply) when there is one.
    static void throwIfError(const Json& reply);
    // The object an edge function answers through `call`: a refusal (in a failed answer's details or a 2xx
    // answer's "error" text) is thrown as AppFailure with its text, any other failure as
    // AppFailure::from(error); an empty answer is an empty object.
    static QCoro::Task<Json> object(QCoro::Task<Json> call);
};

}  // namespace zelmo
