/*
 * Turns operations on one storage bucket into HTTP requests and reads the replies. Each operation
 * builds its address with objectUrl() and passes the request through send(), which throws when the
 * status is not ok. Malformed JSON in a reply does not throw by itself, so the methods that read
 * JSON check its shape first and then fall back to a default or, for a signed link, throw.
 */
#include "supabase/storage_bucket.h"

#include "supabase/error_parsing.h"

namespace zelmo::supabase {
namespace {

// With exceptions turned off, an empty or malformed body gives a discarded value, for which
// is_object() and is_array() are both false.
Json parseJson(const QByteArray& body) {
    return Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
}

HttpRequest jsonRequest(QByteArray method, QUrl url, const Json& body) {
    HttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.setHeader("Content-Type", "application/json");
    request.body = QByteArray::fromStdString(body.dump());
    return request;
}

}  // namespace

StorageBucket::StorageBucket(RequestExecutor& executor, QString bucket) : m_executor(&executor), m_bucket(std::move(bucket)) {}

// The prefix must bring its own leading slash and is not encoded, while bucket and path are.
// Prefix "/sign", bucket "docs" and path "a b/c.pdf" give
// "/storage/v1/object/sign/docs/a%20b/c.pdf". An empty path ends the address at the bucket, as
// list() and remove() need.
QUrl StorageBucket::objectUrl(const QString& prefix, const QString& path) const {
    QString full = QStringLiteral("/storage/v1/object") + prefix + QLatin1Char('/') + encodePath(m_bucket);
    if (!path.isEmpty()) {
        full += QLatin1Char('/') + encodePath(path);
    }
    return m_executor->url(full);
}

// Takes the pointer and the request by value, so the coroutine frame holds its own copies while it
// waits and does not depend on the bucket object.
QCoro::Task<HttpResponse> StorageBucket::send(RequestExecutor* executor, HttpRequest request) {
    HttpResponse response = co_await executor->send(std::move(request));
    if (!response.ok()) {
        throw storageErrorFrom(response);
    }
    co_return response;
}

QCoro::Task<QString> StorageBucket::upload(const QString& path, QByteArray data, UploadOptions options) const {
    HttpRequest request;
    request.method = "POST";
    request.url = objectUrl({}, path);
    request.setHeader("Content-Type", options.contentType);
    request.setHeader("cache-control", "max-age=" + QByteArray::number(options.cacheControlSeconds));
    request.setHeader("x-upsert", options.upsert ? "true" : "false");
    request.body = std::move(data);
    const HttpResponse response = co_await send(m_executor, std::move(request));
    const Json body = parseJson(response.body);
    if (body.is_object() && body.contains("Key") && body["Key"].is_string()) {
        co_return QString::fromStdString(body["Key"].get<std::string>());
    }
    // An accepted upload without a usable Key still succeeds, and the name is put together here,
    // unencoded. Both m_bucket and path are read after the await, so they must live until the task
    // has finished.
    co_return m_bucket + QLatin1Char('/') + path;
}

QCoro::Task<QByteArray> StorageBucket::download(const QString& path) const {
    HttpRequest request;
    request.url = objectUrl(QStringLiteral("/authenticated"), path);
    const HttpResponse response = co_await send(m_executor, std::move(request));
    co_return response.body;
}

QCoro::Task<Json> StorageBucket::list(const QString& prefix, ListOptions options) const {
    const Json body{{"prefix", prefix.toStdString()},
                    {"limit", options.limit},
                    {"offset", options.offset},
                    {"sortBy", {{"column", options.sortColumn.toStdString()}, {"order", options.ascending ? "asc" : "desc"}}},
                    {"search", options.search.toStdString()}};
    HttpRequest request = jsonRequest("POST", objectUrl(QStringLiteral("/list"), {}), body);
    const HttpResponse response = co_await send(m_executor, std::move(request));
    const Json entries = parseJson(response.body);
    // An accepted reply that is not an array comes back as an empty list; only a failed status
    // throws.
    co_return entries.is_array() ? entries : Json::array();
}

QCoro::Task<Json> StorageBucket::remove(const QStringList& paths) const {
    // Starts as an array so that empty paths are sent as []; a default Json with nothing pushed
    // would be sent as null.
    Json prefixes = Json::array();
    for (const QString& path : paths) {
        prefixes.push_back(path.toStdString());
    }
    const Json body = Json{{"prefixes", prefixes}};
    HttpRequest request = jsonRequest("DELETE", objectUrl({}, {}), body);
    const HttpResponse response = co_await send(m_executor, std::move(request));
    const Json removed = parseJson(response.body);
    co_return removed.is_array() ? removed : Json::array();
}

QCoro::Task<QString> StorageBucket::createSignedUrl(const QString& path, int expiresInSeconds) const {
    const Json body = Json{{"expiresIn", expiresInSeconds}};
    HttpRequest request = jsonRequest("POST", objectUrl(QStringLiteral("/sign"), path), body);
    const HttpResponse response = co_await send(m_executor, std::move(request));
    const Json signedReply = parseJson(response.body);
    // There is no default for a missing link. The status put into the error is that of an accepted
    // reply, since send() has already thrown for the others.
    if (!signedReply.is_object() || !signedReply.contains("signedURL") || !signedReply["signedURL"].is_string()) {
        throw StorageError(QStringLiteral("The server did not return a signed link"), QString::number(response.status));
    }
    // The link is relative to the storage prefix.
    const QString relative = QString::fromStdString(signedReply["signedURL"].get<std::string>());
    // Joined as text, so the link keeps the encoding it came with. It has to start with a slash,
    // as none is added here.
    co_return QString::fromUtf8(m_executor->projectUrl().toEncoded(QUrl::StripTrailingSlash)) +
        QStringLiteral("/storage/v1") + relative;
}

}  // namespace zelmo::supabase
