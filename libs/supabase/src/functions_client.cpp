/*
 * Invokes a named function by POSTing a JSON body, then returns the decoded reply or throws a
 * FunctionError.
 */
#include "supabase/functions_client.h"

#include "supabase/error_parsing.h"

namespace zelmo::supabase {

QCoro::Task<Json> FunctionsClient::invoke(const QString& name, Json body) const {
    HttpRequest request;
    request.method = "POST";
    request.url = m_executor.url(QStringLiteral("/functions/v1/") + encodePath(name));
    request.setHeader("Content-Type", "application/json");
    request.body = QByteArray::fromStdString(body.dump());
    // run() is static and owns the request, so the pending task uses the executor but not this
    // client. The executor must outlive the task.
    return run(&m_executor, std::move(request));
}

QCoro::Task<Json> FunctionsClient::run(RequestExecutor* executor, HttpRequest request) {
    const HttpResponse response = co_await executor->send(std::move(request));
    // The relay header marks a failure even when the status itself is a success.
    if (!response.ok() || isRelayError(response)) {
        throw functionErrorFrom(response);
    }
    co_return parseBodyByContentType(response);
}

}  // namespace zelmo::supabase
