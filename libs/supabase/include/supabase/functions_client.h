#pragma once

#include "supabase/request_executor.h"

#include "base/json.h"

namespace zelmo::supabase {

// Calls edge functions. The reply is read by its content type: JSON (any value), text as a JSON string,
// an empty body as null. A non-2xx reply throws FunctionError with the status and the body read the
// same way; a failure of the relay in front of the function is flagged as such; no reply at all
// throws NetworkError.
class FunctionsClient {
public:
    explicit FunctionsClient(RequestExecutor& executor) : m_executor(executor) {}

    QCoro::Task<Json> invoke(const QString& name, Json body = Json::object()) const;

private:
    static QCoro::Task<Json> run(RequestExecutor* executor, HttpRequest request);

    RequestExecutor& m_executor;
};

}  // namespace zelmo::supabase
