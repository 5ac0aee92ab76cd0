#pragma once

#include "db/transaction.h"
#include "storage/object_path.h"

#include <QByteArray>
#include <QDir>
#include <QStringList>

namespace zelmo::gateway {

// Objects the server itself keeps in storage (files it fetched, files past their retention), outside
// any request's rights: the caller passes a service transaction. Rows go to storage.objects, bytes to
// the storage folder named by object id, as StorageService keeps them.
class ObjectFiles {
public:
    explicit ObjectFiles(const QString& directory);

    // Stores or replaces the object. The file is written before the row's transaction commits; on a
    // failed write it returns false and the caller must not commit.
    bool put(Transaction& tx, const ObjectPath& path, const QByteArray& bytes, const QByteArray& contentType);
    // Deletes the rows of the named objects of one bucket; their files go once `tx` has committed
    // (see removeFiles), so a rolled-back delete never loses bytes.
    QStringList removeRows(Transaction& tx, const QString& bucket, const QStringList& names);
    void removeFiles(const QStringList& ids);

private:
    QString filePath(const QString& id) const { return m_directory.filePath(id); }

    QDir m_directory;
};

}  // namespace zelmo::gateway
