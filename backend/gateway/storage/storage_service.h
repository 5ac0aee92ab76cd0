#pragma once

#include "db/pg_connection.h"
#include "db/transaction.h"
#include "http/http_service.h"
#include "http/request_authenticator.h"
#include "storage/object_path.h"

#include <QDir>

namespace zelmo::gateway {

// /storage/v1: upload/replace (raw bytes or a multipart form), list, remove, signed links and
// downloads (with byte ranges). Object rows live in storage.objects, where row-level security applies
// each bucket's rules (storage.bucket_rules); bytes live in `directory`, named by object id.
class StorageService final : public HttpService {
public:
    StorageService(PgConnection& connection, const RequestAuthenticator& authenticator, const QString& directory);

    HttpReply handle(const HttpRequest& request) override;

private:
    HttpReply upload(const HttpRequest& request, const Identity& identity, const ObjectPath& path, bool replace);
    HttpReply remove(const HttpRequest& request, const Identity& identity, const QString& bucket);
    HttpReply list(const HttpRequest& request, const Identity& identity, const QString& bucket);
    HttpReply sign(const HttpRequest& request, const Identity& identity, const ObjectPath& path);
    HttpReply downloadSigned(const HttpRequest& request, const ObjectPath& path);
    HttpReply download(const HttpRequest& request, Transaction& tx, const ObjectPath& path);
    QString filePath(const QString& id) const { return m_directory.filePath(id); }

    PgConnection& m_connection;
    const RequestAuthenticator& m_authenticator;
    QDir m_directory;
};

}  // namespace zelmo::gateway
