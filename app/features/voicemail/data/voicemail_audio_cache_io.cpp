/*
 * Downloads a voicemail's audio into a partial file and renames that to its final name.
 * cacheVoicemailForPlayback() clears old files, then awaits Download::run(), where each readyRead
 * signal leads to receive(): it opens the file on first use, writes the chunk and restarts the
 * stall timer. Any step that goes wrong calls fail(), which records the reason and queues an
 * abort; that ends the wait in run(), which then throws the reason. Otherwise finish() flushes and
 * renames, and the destructor clears up whatever partial file remains.
 */
#include "features/voicemail/data/voicemail_audio_cache_io.h"

#include "features/voicemail/data/voicemail_download_error.h"

#include <QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace zelmo {
namespace {

// Used both to name files and to find leftovers, so whatever matches it in the folder is deleted
// on first use.
const QString kPrefix = QStringLiteral("voicemail_");

// The id becomes part of a file name, so separators and dots must not survive: "../a b" turns into
// "___a_b".
QString safeId(QString id) {
    for (QChar& c : id) {
        const char16_t u = c.unicode();
        const bool plain = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_' ||
                           u == u'-';
        if (!plain) {
            c = QLatin1Char('_');
        }
    }
    return id;
}

// Lower-casing first lets "audio/X-WAV" count as wav; a missing header reads as empty and gives
// mp3.
QString extensionOf(const QNetworkReply& reply) {
    return reply.rawHeader("content-type").toLower().contains("wav") ? QStringLiteral("wav") : QStringLiteral("mp3");
}

// Files of an earlier run that ended before it could delete them: once per folder and run.
void removeLeftovers(const QString& folder) {
    static QSet<QString> cleaned;
    if (folder.isEmpty() || cleaned.contains(folder)) {
        return;
    }
    // Without this mark a later download would delete the files this run has already cached, since
    // they match the same pattern.
    cleaned.insert(folder);
    const QDir dir(folder);
    // The pattern also matches the ".part" files of downloads that were cut short.
    for (const QString& name : dir.entryList({kPrefix + QLatin1Char('*')}, QDir::Files | QDir::System | QDir::Hidden)) {
        QFile::remove(dir.filePath(name));
    }
}

// The client's own text, with the link shown without its query wherever the client quoted it.
QString networkText(const QNetworkReply& reply, const QUrl& address) {
    QString text = reply.errorString();
    // The client may quote the address decoded or percent-encoded, so both forms are replaced.
    for (const QString& form : {address.toString(), address.toString(QUrl::FullyEncoded)}) {
        text.replace(form, VoicemailDownloadError::shown(address));
    }
    return text;
}

// One download into its partial file.
class Download {
public:
    Download(const VoicemailCacheOptions& options, const QUrl& address, const QString& voicemailId)
        : m_options(options), m_address(address), m_voicemailId(safeId(voicemailId)) {}
    ~Download() { discard(); }

    QCoro::Task<QString> run() {
        // The download resumes inside the reply's "finished" signal, so the manager (and with it the
        // reply) goes later, from the event loop.
        const std::unique_ptr<QNetworkAccessManager, void (*)(QNetworkAccessManager*)> manager(
            new QNetworkAccessManager, [](QNetworkAccessManager* m) { m->deleteLater(); });
        QNetworkRequest request(m_address);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        m_reply = manager->get(request);
        const QMetaObject::Connection reading = QObject::connect(m_reply, &QNetworkReply::readyRead, m_reply, [this] { receive(); });
        armStallTimer();
        // Resumes when the reply finishes, which an abort queued by fail() also brings about.
        co_await m_reply.data();
        m_stall.reset();
        // Takes the bytes still buffered in the reply. With an empty body this call still opens
        // the file, because receive() opens it before it looks at the data.
        receive();
        QObject::disconnect(reading);
        // Checked before the reply's own state: after an abort the reply would only report a
        // cancelled operation, not the reason recorded by fail().
        if (m_failure) {
            throw VoicemailDownloadError(*m_failure, m_address);
        }
        // No status means that no HTTP response arrived, as when the host cannot be found, so the
        // client's error text is the explanation.
        if (!m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
            throw VoicemailDownloadError(QStringLiteral("Voicemail download failed: %1").arg(networkText(*m_reply, m_address)),
                                         m_address);
        }
        co_return finish();
    }

private:
    // Replacing the timer restarts the count, so the limit applies to each silence and not to the
    // whole download: at 30 seconds, chunks arriving 20 seconds apart never trip it.
    void armStallTimer() {
        m_stall = m_options.clock->singleShot(m_options.stallLimit, [this] {
            fail(QStringLiteral("Voicemail download failed: no data for %1 seconds")
                     .arg(std::chrono::duration_cast<std::chrono::seconds>(m_options.stallLimit).count()));
        });
    }

    // Aborting later, from the event loop, so that the download never ends inside one of its own
    // callbacks.
    void fail(const QString& message) {
        // Only the first failure counts; one that follows before the queued abort runs does not
        // replace it.
        if (!m_failure) {
            m_failure = message;
            if (m_reply) {
                QMetaObject::invokeMethod(m_reply.data(), &QNetworkReply::abort, Qt::QueuedConnection);
            }
        }
    }

    void receive() {
        // Data can still arrive between a failure and the queued abort, and is ignored.
        if (m_failure || !m_reply) {
            return;
        }
        // When open() returns false without a failure, the status is not known yet; the bytes stay
        // in the reply for a later call.
        if (!m_file.isOpen() && !open()) {
            return;
        }
        const QByteArray chunk = m_reply->readAll();
        if (chunk.isEmpty()) {
            return;
        }
        m_received += chunk.size();
        // Counted before writing, so the file never grows past the limit. A download of exactly
        // maxBytes passes and one byte more fails. The count is needed even after the check in
        // open(), since a server may declare no length.
        if (m_received > m_options.maxBytes) {
            fail(tooLarge());
            return;
        }
        if (m_file.write(chunk) != chunk.size()) {
            fail(QStringLiteral("Voicemail download failed: %1").arg(m_file.errorString()));
            return;
        }
        armStallTimer();
    }

    // Opens the partial file once the reply's status and type are known.
    bool open() {
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) {
            return false;
        }
        if (status.toInt() < 200 || status.toInt() > 299) {
            fail(QStringLiteral("Voicemail download failed (%1)").arg(status.toInt()));
            return false;
        }
        // A declared length over the limit ends the download before anything is written.
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_options.maxBytes) {
            fail(tooLarge());
            return false;
        }
        if (m_options.folder.path().isEmpty()) {
            fail(QStringLiteral("Voicemail download failed: no temporary folder"));
            return false;
        }
        m_target = m_options.folder.filePath(kPrefix + m_voicemailId + QLatin1Char('.') + extensionOf(*m_reply));
        // The partial file sits beside its target, for example "voicemail_42.mp3.part", so the
        // rename stays within one folder.
        m_file.setFileName(m_target + QStringLiteral(".part"));
        // NewOnly refuses an existing file, so a partial file left under this name has to go
        // first.
        QFile::remove(m_file.fileName());
        // New only: never through a file or link that someone else put in the shared temporary folder.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)) {
            fail(QStringLiteral("Voicemail download failed: %1").arg(m_file.errorString()));
            return false;
        }
        return true;
    }

    QString finish() {
        if (!m_file.isOpen() && !open()) {
            throw VoicemailDownloadError(m_failure.value_or(QStringLiteral("Voicemail download failed")), m_address);
        }
        // Data goes from Qt's buffer to the system and, on Unix, on to the disk before the rename,
        // so that the final name is not given to content still waiting to be stored.
        bool written = m_file.flush();
#ifdef Q_OS_UNIX
        written = written && ::fsync(m_file.handle()) == 0;
#endif
        m_file.close();
        std::error_code error;
        if (written) {
            // Replaces an existing target, which QFile::rename would refuse to do.
            std::filesystem::rename(m_file.fileName().toStdString(), m_target.toStdString(), error);
        }
        if (!written || error) {
            throw VoicemailDownloadError(QStringLiteral("Voicemail download failed: the file could not be saved"), m_address);
        }
        return m_target;
    }

    QString tooLarge() const {
        return QStringLiteral("Voicemail download failed: the file is larger than %1")
            .arg(QLocale::c().formattedDataSize(m_options.maxBytes, 0, QLocale::DataSizeTraditionalFormat));
    }

    // Removes the partial file unless it has become the target.
    void discard() {
        // The name is set only in open(), so an empty one means no file was ever created. After a
        // successful rename nothing is left under the partial name.
        if (!m_file.fileName().isEmpty()) {
            m_file.close();
            QFile::remove(m_file.fileName());
        }
    }

    // A reference, so the options must outlive the download; cacheVoicemailForPlayback() holds
    // them in its own coroutine frame.
    const VoicemailCacheOptions& m_options;
    QUrl m_address;
    QString m_voicemailId;
    // Becomes null by itself once the reply is deleted.
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<Timer> m_stall;
    // Empty as long as nothing has gone wrong.
    std::optional<QString> m_failure;
    QFile m_file;
    QString m_target;
    qint64 m_received = 0;
};

}  // namespace

// The parameters are taken by value because the coroutine outlives the call that started it and
// references could dangle.
QCoro::Task<QString> cacheVoicemailForPlayback(QString address, QString voicemailId, VoicemailCacheOptions options) {
    removeLeftovers(options.folder.path());
    Download download(options, QUrl(address), voicemailId);
    QCoro::Task<QString> running = download.run();
    co_return co_await std::move(running);
}

void deleteCachedVoicemail(const QString& path) {
    if (!path.isEmpty()) {
        QFile::remove(path);
    }
}

}  // namespace zelmo
