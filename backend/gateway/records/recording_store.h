#pragma once

#include "db/identity.h"
#include "db/pg_connection.h"
#include "http/http_request.h"
#include "storage/object_files.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace zelmo::gateway {

// The "recordings" rows behind playback: looked up as the caller (row-level security decides what
// they may play), filled in as the server once a file has been fetched, and emptied of files past
// their retention. Each method is one short transaction.
class RecordingStore {
public:
    static constexpr const char* kBucket = "call-recordings";

    struct Recording {
        QString id;
        std::optional<QString> storagePath;  // object name in kBucket
        std::optional<QString> providerRecordingId;
        bool expired = false;
    };

    RecordingStore(PgConnection& connection, ObjectFiles& files) : m_connection(connection), m_files(files) {}

    // None when the recording does not exist or the caller may not read it.
    std::optional<Recording> find(const Identity& caller, const QString& id);
    // Stores fetched audio in kBucket and records where (storage_path, file_size, format); returns
    // the object name.
    QString storeFetched(const QString& id, const QByteArray& bytes, const QByteArray& contentType, const QString& format);
    // The audit entry "play_recording" of the caller, with their address and user agent.
    void auditPlay(const Identity& caller, const HttpRequest& request, const QString& id);
    // Deletes the stored files of expired recordings and clears their storage_path; returns how many.
    int sweepExpired();

private:
    PgConnection& m_connection;
    ObjectFiles& m_files;
};

}  // namespace zelmo::gateway
