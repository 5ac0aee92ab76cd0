/*
 * Keeps rows in the objects table and the files named by their ids in step. put() writes the row
 * first, since the id it returns is the file name. Deletion takes two calls: removeRows() inside
 * the transaction, then removeFiles() with the ids it returned.
 */
#include "storage/object_files.h"

#include <QFile>
#include <QSaveFile>

namespace zelmo::gateway {

ObjectFiles::ObjectFiles(const QString& directory) : m_directory(directory) {
    m_directory.mkpath(QStringLiteral("."));
}

bool ObjectFiles::put(Transaction& tx, const ObjectPath& path, const QByteArray& bytes, const QByteArray& contentType) {
    const Json metadata{{"mimetype", contentType.toStdString()}, {"size", bytes.size()}, {"cacheControl", "max-age=3600"}};
    SqlParams params;
    // A conflict updates the existing row and leaves its id alone, so a replacement goes to the
    // same file.
    const QString sql = QStringLiteral("insert into storage.objects (bucket_id, name, metadata) values (%1, %2, %3::jsonb) "
                                       "on conflict (bucket_id, name) do update set metadata = excluded.metadata, updated_at = now() "
                                       "returning id")
                            .arg(params.add(path.bucket), params.add(path.name), params.add(QString::fromStdString(metadata.dump())));
    const QString id = tx.exec(sql, params).text(0, 0);
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed or short
    // write leaves the earlier bytes as they were.
    QSaveFile file(filePath(id));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QStringList ObjectFiles::removeRows(Transaction& tx, const QString& bucket, const QStringList& names) {
    SqlParams params;
    const QString b = params.add(bucket);
    // The names travel as one JSON array, so the statement needs two parameters however many there
    // are.
    Json list = Json::array();
    for (const QString& name : names) {
        list.push_back(name.toStdString());
    }
    const QString n = params.add(QString::fromStdString(list.dump()));
    const PgResult rows = tx.exec(QStringLiteral("delete from storage.objects where bucket_id = %1 and name in "
                                                 "(select jsonb_array_elements_text(%2::jsonb)) returning id")
                                      .arg(b, n),
                                  params);
    // Only rows that were deleted return an id; names without a row add nothing.
    QStringList ids;
    for (int i = 0; i < rows.rows(); ++i) {
        ids << rows.text(i, 0);
    }
    return ids;
}

void ObjectFiles::removeFiles(const QStringList& ids) {
    for (const QString& id : ids) {
        // The result is not checked, so one missing file does not stop the rest.
        QFile::remove(filePath(id));
    }
}

}  // namespace zelmo::gateway
