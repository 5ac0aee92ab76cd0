#pragma once

#include "supabase/request_executor.h"

#include "base/json.h"

#include <QByteArray>
#include <QStringList>

namespace zelmo::supabase {

struct UploadOptions {
    QByteArray contentType = "application/octet-stream";
    // Replace an existing object instead of failing with a duplicate error.
    bool upsert = false;
    int cacheControlSeconds = 3600;
};

struct ListOptions {
    int limit = 100;
    int offset = 0;
    // name, created_at, updated_at or last_accessed_at.
    QString sortColumn = QStringLiteral("name");
    bool ascending = true;
    // Only entries whose name starts with this (case-insensitive).
    QString search;
};

// Objects of one storage bucket. Failures throw StorageError (NetworkError without a reply).
class StorageBucket {
public:
    StorageBucket(RequestExecutor& executor, QString bucket);

    // Returns the object's full key ("<bucket>/<path>").
    QCoro::Task<QString> upload(const QString& path, QByteArray data, UploadOptions options = {}) const;
    QCoro::Task<QByteArray> download(const QString& path) const;
    // The entries directly below the folder `prefix` ("" for the top): objects as {name, id, created_at,
    // updated_at, last_accessed_at, metadata} and sub-folders with only their name (the rest null).
    QCoro::Task<Json> list(const QString& prefix = {}, ListOptions options = {}) const;
    // Returns the removed objects; names that do not exist (or may not be removed) are simply absent.
    QCoro::Task<Json> remove(const QStringList& paths) const;
    // An absolute link anyone can use to download the object for `expiresInSeconds`.
    QCoro::Task<QString> createSignedUrl(const QString& path, int expiresInSeconds) const;

private:
    static QCoro::Task<HttpResponse> send(RequestExecutor* executor, HttpRequest request);
    QUrl objectUrl(const QString& prefix, const QString& path) const;

    RequestExecutor* m_executor;
    QString m_bucket;
};

}  // namespace zelmo::supabase
