#pragma once

#include "db/pg_connection.h"
#include "db/transaction.h"
#include "http/http_service.h"
#include "http/request_authenticator.h"
#include "storage/object_path.h"

#include <QDir>

namespace zelmo::gateway {

// /storage/v1: upload/replace, remove, signed links and downloads. Object rows live in
// storage.objects (row-level security decides access); bytes live in `directory`, named by object id.
class StorageService final : public HttpService {
public:
    StorageService(PgConnection& connection, const RequestAuthenticator& authenticator, const QString& directory);

    HttpReply handle(const HttpRequest& request) override;

private:
    HttpReply upload(const HttpRequest& request, const Identity& identity, const ObjectPath& path, bool replace);
    HttpReply remove(const HttpRequest& request, const Identity& identity, const QString& bucket);
    HttpReply sign(const HttpRequest& request, const Identity& identity, const ObjectPath& path);
    HttpReply downloadSigned(const HttpRequest& request, const ObjectPath& path);
    HttpReply download(Transaction& tx, const ObjectPath& path);
    QString filePath(const QString& id) const { return m_directory.filePath(id); }

    PgConnection& m_connection;
    const RequestAuthenticator& m_authenticator;
    QDir m_directory;
};

}  // namespace zelmo::gateway
