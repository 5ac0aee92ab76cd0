/*
 * Serves the object routes of the storage API: the path is cut into route, bucket and key, the
 * caller is authenticated, and one database transaction runs under that caller's identity. The row
 * in storage.objects decides whether an object exists for the caller; its bytes lie in a file
 * named by the row's id, so the database answers before a file is touched. An upload writes the
 * new file before its commit and drops the old one after it, and a removal commits before it
 * deletes files. A signed link takes another way: its token stands in for the caller, and the read
 * runs as the service.
 */
#include "storage/storage_service.h"

#include "auth/jwt.h"
#include "base/file_kind.h"
#include "db/db_error.h"
#include "http/file_span.h"
#include "storage/byte_range.h"
#include "storage/multipart_form.h"
#include "storage/object_list_request.h"
#include "storage/signed_link.h"
#include "storage/storage_error.h"

#include <QFile>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>

namespace zelmo::gateway {
namespace {

// What an upload stores: the body itself, or the file part of a multipart form (with the form's
// cacheControl field in seconds).
struct UploadPayload {
    QByteArray bytes;
    // As the request declares it. Empty becomes application/octet-stream in upload(), and
    // takeFileKind() overrules it in a bucket with a list of kinds.
    QByteArray contentType;
    // A whole header value such as "max-age=60"; when empty, upload() stores "max-age=3600".
    QByteArray cacheControl;
};

// Form fields end up in response headers: only digits make a cache time, only printable text a type.
bool allDigits(const QByteArray& text) {
    // all_of holds for an empty range, hence the separate test for empty text. "3600" passes; "",
    // "-1" and "1h" do not.
    return !text.isEmpty() && text.size() <= 10 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Empty text passes. The bounds shut out CR and LF, which would end a header line early, and bytes
// from 0x7f up, whether char is signed or not.
bool printable(const QByteArray& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

// Nothing comes back when a multipart body does not parse or has no file part; an empty raw body
// is still a payload, of zero bytes.
std::optional<UploadPayload> payloadOf(const HttpRequest& request) {
    const QByteArray contentType = request.header("content-type");
    if (!MultipartForm::isMultipart(contentType)) {
        return UploadPayload{request.body, contentType, request.header("cache-control")};
    }
    const std::optional<MultipartForm> form = MultipartForm::parse(contentType, request.body);
    const MultipartForm::Part* file = form ? form->file() : nullptr;
    if (file == nullptr) {
        return std::nullopt;
    }
    // A field of " 60 " gives "max-age=60". With "1h" or no field the result is empty and the
    // default of upload() applies.
    const QByteArray seconds = form->field("cacheControl").trimmed();
    return UploadPayload{file->body, printable(file->contentType) ? file->contentType : QByteArray(),
                         allDigits(seconds) ? "max-age=" + seconds : QByteArray()};
}

// A bucket that keeps only some kinds of file takes a payload by what its first bytes are, never by
// its name or declared type; the kind and its content type go into the object's metadata in place of
// what the request declared (the table checks the recorded kind). A refusal when it is none of them.
std::optional<HttpReply> takeFileKind(Transaction& tx, const QString& bucket, const QByteArray& bytes, Json& metadata) {
    SqlParams params;
    const PgResult kinds = tx.exec(QStringLiteral("select array_to_json(allowed_kinds)::text from storage.buckets where id = %1")
                                       .arg(params.add(bucket)),
                                   params);
    // A null list means the bucket takes any file, and the declared type stays as it is.
    if (kinds.rows() == 0 || kinds.isNull(0, 0)) {
        return std::nullopt;
    }
    const Json allowed = Json::parse(kinds.text(0, 0).toStdString());
    const std::optional<FileKind> kind = FileKind::of(bytes);
    // An empty list, unlike a null one, refuses every file, since find() then ends where it began.
    if (!kind || std::find(allowed.begin(), allowed.end(), kind->name().toStdString()) == allowed.end()) {
        return StorageError::reply("415", "invalid_mime_type", QStringLiteral("That file is not one this folder keeps."),
                                   "InvalidMimeType");
    }
    metadata["kind"] = kind->name().toStdString();
    metadata["mimetype"] = kind->contentType().toStdString();
    return std::nullopt;
}

HttpReply rangeNotSatisfiable(qint64 size) {
    return HttpReply::json(416, Json{{"statusCode", "416"}, {"error", "InvalidRange"},
                                     {"message", "The requested range is not satisfiable"}, {"code", "InvalidRange"}})
        .with("Content-Range", "bytes */" + QByteArray::number(size))
        .with("Accept-Ranges", "bytes");
}

}  // namespace

// The connection and the authenticator are held by reference and must outlive the service. The
// directory is created here with its parents, because saving a file in upload() does not create
// folders.
StorageService::StorageService(PgConnection& connection, const RequestAuthenticator& authenticator,
                               const QString& directory)
    : m_connection(connection), m_authenticator(authenticator), m_directory(directory) {
    m_directory.mkpath(QStringLiteral("."));
}

HttpReply StorageService::handle(const HttpRequest& request) {
    QString rest = request.path;
    // Cuts a prefix off rest only if it is there, so the calls below read the route from left to
    // right and their order matters.
    const auto take = [&rest](const char* prefix) {
        if (rest.startsWith(QLatin1String(prefix))) {
            rest = rest.mid(qsizetype(qstrlen(prefix)));
            return true;
        }
        return false;
    };
    if (!take("/object/")) {
        return StorageError::reply("404", "not_found", QStringLiteral("Route not found"), "NotFound");
    }
    // The method is tested first so that take() does not run for other methods: GET
    // /object/list/a.png still reads a.png from a bucket called "list".
    const bool listing = request.method == QLatin1String("POST") && take("list/");
    const bool signing = !listing && take("sign/");
    if (!signing && !listing) {
        // An optional marker: with or without it the same object is meant, and the caller is
        // authenticated either way.
        take("authenticated/");
    }
    // These two name just the bucket in the path; the object names or the folder to show come in
    // the body.
    const bool bucketOnly = listing || request.method == QLatin1String("DELETE");
    const auto path = ObjectPath::parse(rest, !bucketOnly);
    if (!path) {
        return StorageError::reply("400", "InvalidKey", QStringLiteral("Invalid key: %1").arg(QUrl::fromPercentEncoding(rest.toUtf8())),
                                   "InvalidKey");
    }
    // Must come before authenticate(), since whoever opens a link may have nothing but its token.
    if (signing && request.method == QLatin1String("GET")) {
        return downloadSigned(request, *path);
    }
    const auto auth = m_authenticator.authenticate(request);
    if (!auth.identity) {
        return StorageError::denied(auth.message);
    }
    // The methods below let DbError pass, from a statement or from the commit, and it becomes a
    // reply here. An exception or an early return skips tx.commit(), so their changes are not
    // kept.
    try {
        if (listing) {
            return list(request, *auth.identity, path->bucket);
        }
        if (signing && request.method == QLatin1String("POST")) {
            return sign(request, *auth.identity, *path);
        }
        if (request.method == QLatin1String("POST") || request.method == QLatin1String("PUT")) {
            return upload(request, *auth.identity, *path, request.method == QLatin1String("PUT"));
        }
        if (request.method == QLatin1String("DELETE")) {
            return remove(request, *auth.identity, path->bucket);
        }
        if (request.method == QLatin1String("GET")) {
            // The last argument is true where rows are just read, and false in upload() and
            // remove(), which change them.
            Transaction tx(m_connection, *auth.identity, true);
            return download(request, tx, *path);
        }
    } catch (const DbError& error) {
        // Insufficient privilege, which PostgreSQL also raises when a new row breaks a row-level
        // security policy. Rows a policy hides from a select, update or delete raise nothing; they
        // are simply not found.
        if (error.code() == QLatin1String("42501")) {
            return StorageError::denied(error.message());
        }
        // Foreign key violation: the row names a bucket that is not there, for instance one
        // deleted after upload() looked it up.
        if (error.code() == QLatin1String("23503")) {
            return StorageError::reply("404", "Bucket not found", QStringLiteral("Bucket not found"), "NoSuchBucket");
        }
        return StorageError::reply("500", "internal", QStringLiteral("Internal Server Error"), "InternalError");
    }
    return StorageError::reply("405", "method_not_allowed", QStringLiteral("Method not allowed"), "MethodNotAllowed");
}

// PUT (replace) needs an existing object, else 404. A plain POST needs a free name, else 409. A
// POST with x-upsert takes either case. The row is changed first, then the file is written, then
// the commit makes both count.
HttpReply StorageService::upload(const HttpRequest& request, const Identity& identity, const ObjectPath& path, bool replace) {
    const std::optional<UploadPayload> payload = payloadOf(request);
    if (!payload) {
        return StorageError::reply("400", "Error", QStringLiteral("The form carries no file part"), "InvalidRequest");
    }
    Transaction tx(m_connection, identity, false);
    SqlParams params;
    // add() returns the placeholder, not the value, so arg() puts no request text into the SQL.
    // Name and metadata are added further down, so that each statement is given just the
    // parameters it uses.
    const QString bucket = params.add(path.bucket);
    const PgResult limit = tx.exec(QStringLiteral("select file_size_limit from storage.buckets where id = %1").arg(bucket), params);
    if (limit.rows() == 0) {
        return StorageError::reply("404", "Bucket not found", QStringLiteral("Bucket not found"), "NoSuchBucket");
    }
    // A null limit means no limit, and a payload of exactly the limit still passes.
    if (!limit.isNull(0, 0) && payload->bytes.size() > limit.integer(0, 0)) {
        return StorageError::reply("413", "Payload too large", QStringLiteral("The object exceeded the maximum allowed size"),
                                   "EntityTooLarge");
    }
    const QString name = params.add(path.name);
    Json metadata{{"mimetype", payload->contentType.isEmpty() ? "application/octet-stream" : payload->contentType.toStdString()},
                        {"size", payload->bytes.size()},
                        {"cacheControl", payload->cacheControl.isEmpty() ? "max-age=3600" : payload->cacheControl.toStdString()}};
    // Has to stand between building the metadata and dumping it, because it rewrites mimetype and
    // adds kind in place.
    if (std::optional<HttpReply> refused = takeFileKind(tx, path.bucket, payload->bytes, metadata)) {
        return std::move(*refused);
    }
    const QString meta = params.add(QString::fromStdString(metadata.dump()));
    // A replaced object takes a new id, and so a new file beside the old one: the row's commit switches
    // file and metadata together, and the old file goes after it. Killed before the commit, the object
    // is still the old file under the old metadata.
    const QString replaceSql =
        QStringLiteral("with old as (select id from storage.objects where bucket_id = %1 and name = %2 for update) "
                       "update storage.objects o set id = gen_random_uuid(), metadata = %3::jsonb, updated_at = now() "
                       "from old where o.id = old.id returning o.id, old.id")
            .arg(bucket, name, meta);
    const bool upsert = !replace && request.header("x-upsert") == "true";
    // Column 0 is the new id and column 1 the old one; the update gets the old id from the locked
    // "old" row, as its own returning sees new values. A plain POST starts with an empty result
    // and so goes on to the insert.
    PgResult row = replace || upsert ? tx.exec(replaceSql, params) : PgResult(nullptr);
    if (!replace && row.rows() == 0) {
        // Returns a null second column to match the update's shape. For an upsert a taken name
        // must not raise an error, since PostgreSQL refuses further statements in a transaction
        // after one; "do nothing" returns no row instead, and the update can be tried again.
        const QString insertSql =
            QStringLiteral("insert into storage.objects (bucket_id, name, metadata) values (%1, %2, %3::jsonb)%4 returning id, null")
                .arg(bucket, name, meta, upsert ? QStringLiteral(" on conflict (bucket_id, name) do nothing") : QString());
        try {
            row = tx.exec(insertSql, params);
        } catch (const DbError& error) {
            // Unique violation: the name is taken. The result stays empty and the reply below is
            // 409; anything else goes up to handle().
            if (error.code() != QLatin1String("23505")) {
                throw;
            }
        }
        // Two upserts of one new name may both find nothing to update. The first inserts; the
        // second waits for that commit, gets no row from its own insert, and now replaces what the
        // first stored.
        if (upsert && row.rows() == 0) {
            row = tx.exec(replaceSql, params);  // stored meanwhile by another upload
        }
    }
    if (row.rows() == 0) {
        return replace ? StorageError::notFound()
                       : StorageError::reply("409", "Duplicate", QStringLiteral("The resource already exists"), "ResourceAlreadyExists");
    }
    const QString id = row.text(0, 0);
    // QSaveFile writes to a temporary file and renames it in commit(), so a half-written file
    // never appears under the id. If any step fails, the return leaves the row uncommitted and the
    // temporary file is discarded.
    QSaveFile file(filePath(id));
    if (!file.open(QIODevice::WriteOnly) || file.write(payload->bytes) != payload->bytes.size() || !file.commit()) {
        return StorageError::reply("500", "internal", QStringLiteral("Internal Server Error"), "InternalError");
    }
    try {
        tx.commit();
    } catch (const DbError&) {
        // The file is already in place under an id that no row will carry, so it would stay behind
        // unused.
        QFile::remove(filePath(id));
        throw;
    }
    // Null after an insert. After a replacement the old file can go only now, because until the
    // commit other requests still find its id in the row.
    if (!row.isNull(0, 1)) {
        QFile::remove(filePath(row.text(0, 1)));
    }
    return HttpReply::json(200, Json{{"Key", path.key().toStdString()}, {"Id", id.toStdString()}});
}

// Deletes the rows first and lets the statement say which ones went. Names that do not exist, or
// that the caller's policies hide, are missing from the reply rather than an error.
HttpReply StorageService::remove(const HttpRequest& request, const Identity& identity, const QString& bucket) {
    // With false as the last argument a malformed body gives a discarded value instead of an
    // exception, and is_object() is false for that. list() and sign() parse the same way.
    const Json body = Json::parse(request.body.begin(), request.body.end(), nullptr, false);
    if (!body.is_object() || !body.value("prefixes", Json()).is_array() || body["prefixes"].empty()) {
        return StorageError::reply("400", "Error", QStringLiteral("prefixes must be a non-empty array"), "InvalidRequest");
    }
    Transaction tx(m_connection, identity, false);
    SqlParams params;
    const QString b = params.add(bucket);
    // The names travel as one JSON array that the SQL unfolds. They are compared whole, whatever
    // the field is called: "a/" removes an object named "a/", not those below it.
    const QString names = params.add(QString::fromStdString(body["prefixes"].dump()));
    // The aggregate over () repeats the full reply array on each row, so one result gives both the
    // ids in column 0 and the body in column 1. When nothing was deleted there are no rows, and
    // the body is set to "[]" below.
    const PgResult rows = tx.exec(
        QStringLiteral("with gone as (delete from storage.objects where bucket_id = %1 and name in "
                       "(select json_array_elements_text(%2::json)) returning *) "
                       "select id, coalesce(json_agg(json_build_object('name', name, 'bucket_id', bucket_id, 'id', id, "
                       "'created_at', created_at, 'updated_at', updated_at, 'last_accessed_at', last_accessed_at, "
                       "'metadata', metadata)) over (), '[]')::text from gone")
            .arg(b, names),
        params);
    // Must precede the file deletions: if it throws, the rows remain and still need their files.
    tx.commit();
    for (int i = 0; i < rows.rows(); ++i) {
        QFile::remove(filePath(rows.text(i, 0)));
    }
    HttpReply reply = HttpReply::empty(200);
    reply.contentType = "application/json; charset=utf-8";
    reply.body = rows.rows() == 0 ? QByteArray("[]") : rows.bytes(0, 1);
    return reply;
}

HttpReply StorageService::list(const HttpRequest& request, const Identity& identity, const QString& bucket) {
    QString error;
    const auto listing = ObjectListRequest::parse(Json::parse(request.body.begin(), request.body.end(), nullptr, false), error);
    if (!listing) {
        return StorageError::reply("400", "Error", error, "InvalidRequest");
    }
    Transaction tx(m_connection, identity, true);
    SqlParams params;
    const QString b = params.add(bucket);
    // Each step of a walk takes the first key past the last one: the planner, misled by statistics
    // older than a folder filled or emptied at once, would rather sort the whole bucket for it. The
    // walk never needs a sort; the setting, made with the bucket's lookup, ends with the transaction.
    const QString sorting = params.add(listing->walks() ? QStringLiteral("off") : QStringLiteral("on"));
    // Does two things at once: without a bucket row set_config() yields nothing and the result is
    // empty, which is the 404. It has to share the transaction with the listing, or the setting
    // would be gone by then.
    if (tx.exec(QStringLiteral("select set_config('enable_sort', %2::text, true) from storage.buckets where id = %1").arg(b, sorting), params)
            .rows() == 0) {
        return StorageError::reply("404", "Bucket not found", QStringLiteral("Bucket not found"), "NoSuchBucket");
    }
    // A separate set, since the listing's SQL adds its own parameters and uses neither of the two
    // above.
    SqlParams listParams;
    const PgResult rows = tx.exec(listing->sql(bucket, listParams), listParams);
    tx.commit();
    HttpReply reply = HttpReply::empty(200);
    reply.contentType = "application/json; charset=utf-8";
    // The statement gives the finished JSON as one value, sent on unchanged.
    reply.body = rows.bytes(0, 0);
    return reply;
}

// Here the caller's own rights are checked, by looking the object up under that identity.
// downloadSigned() later reads as the service, so a link must not be made without this lookup.
HttpReply StorageService::sign(const HttpRequest& request, const Identity& identity, const ObjectPath& path) {
    const Json body = Json::parse(request.body.begin(), request.body.end(), nullptr, false);
    const Json expiresIn = body.is_object() ? body.value("expiresIn", Json()) : Json();
    // 3600 passes; 0, 60.5 and "60" are refused. An integer too large for long long turns negative
    // in the conversion and is refused here too.
    if (!expiresIn.is_number_integer() || expiresIn.get<long long>() < 1) {
        return StorageError::reply("400", "Error", QStringLiteral("expiresIn must be a positive whole number"), "InvalidRequest");
    }
    // A link works for whoever holds it, and cannot be taken back before it expires.
    if (expiresIn.get<long long>() > SignedLink::kLongestLifetimeSeconds) {
        return StorageError::reply("400", "Error",
                                   QStringLiteral("expiresIn must be at most %1 seconds").arg(SignedLink::kLongestLifetimeSeconds),
                                   "InvalidRequest");
    }
    Transaction tx(m_connection, identity, true);
    SqlParams params;
    const QString b = params.add(path.bucket);
    const QString n = params.add(path.name);
    if (tx.exec(QStringLiteral("select 1 from storage.objects where bucket_id = %1 and name = %2").arg(b, n), params).rows() == 0) {
        return StorageError::notFound();
    }
    tx.commit();
    return HttpReply::json(200, Json{{"signedURL", SignedLink::path(m_authenticator, path, expiresIn.get<long long>()).toStdString()}});
}

// Runs outside the try block of handle(), so it turns database errors into a reply itself.
HttpReply StorageService::downloadSigned(const HttpRequest& request, const ObjectPath& path) {
    const auto verified = Jwt::verify(request.queryValue(QStringLiteral("token")).toUtf8(),
                                      m_authenticator.keys().signingKey(), m_authenticator.nowSeconds(), 0);
    // The key in the token must match the path, or a link made for one object would open any
    // other.
    if (!verified.claims || Jwt::textClaim(*verified.claims, "url") != path.key()) {
        return StorageError::denied(verified.claims ? QStringLiteral("invalid signature") : verified.message.toLower());
    }
    try {
        Transaction tx(m_connection, Identity::service(), true);
        return download(request, tx, path);
    } catch (const DbError&) {
        return StorageError::reply("500", "internal", QStringLiteral("Internal Server Error"), "InternalError");
    }
}

// Takes the caller's transaction, so that the same code serves a user and a signed link, and
// commits it right after the lookup: the file is opened and sent with no transaction left open.
HttpReply StorageService::download(const HttpRequest& request, Transaction& tx, const ObjectPath& path) {
    SqlParams params;
    const QString b = params.add(path.bucket);
    const QString n = params.add(path.name);
    const PgResult row = tx.exec(QStringLiteral("select id, metadata ->> 'mimetype', metadata ->> 'cacheControl', "
                                                "to_char(updated_at, 'Dy, DD Mon YYYY HH24:MI:SS \"GMT\"') "
                                                "from storage.objects where bucket_id = %1 and name = %2")
                                     .arg(b, n),
                                 params);
    tx.commit();
    if (row.rows() == 0) {
        return StorageError::notFound();
    }
    // A row whose file cannot be opened gives the same 404 as a missing row.
    QFile file(filePath(row.text(0, 0)));
    if (!file.open(QIODevice::ReadOnly)) {
        return StorageError::notFound();
    }
    // Parsed against the real file size. A result that is neither unsatisfiable nor a part is
    // answered with the whole file and 200.
    const ByteRange range = ByteRange::parse(request.header("range"), file.size());
    if (range.kind == ByteRange::Kind::Unsatisfiable) {
        return rangeNotSatisfiable(file.size());
    }
    HttpReply reply{200, row.bytes(0, 1), {}, {}};
    const bool part = range.kind == ByteRange::Kind::Part;
    if (part) {
        reply.status = 206;
        // Both ends are inclusive: the first 100 bytes of a 1000-byte file are "bytes 0-99/1000".
        reply.with("Content-Range", QStringLiteral("bytes %1-%2/%3").arg(range.first).arg(range.last).arg(file.size()).toLatin1());
    }
    // Streamed by the serving thread as the client reads it, never held whole.
    reply.file = FileSpan::open(file.fileName(), part ? range.first : 0, part ? range.length() : file.size());
    // The file is opened a second time by name and may have been removed in between by a
    // replacement or a removal.
    if (!reply.file) {
        return StorageError::notFound();
    }
    reply.with("Accept-Ranges", "bytes");
    reply.with("Cache-Control", row.bytes(0, 2));
    reply.with("Last-Modified", row.bytes(0, 3));
    // The id serves as the tag because a replacement gives the object a new one, so cached copies
    // of the old bytes no longer match.
    reply.with("ETag", '"' + row.bytes(0, 0) + '"');
    return reply;
}

}  // namespace zelmo::gateway
