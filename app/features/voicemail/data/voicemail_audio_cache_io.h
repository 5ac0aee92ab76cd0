#pragma once

#include "platform/temporary_folder.h"

#include "base/clock.h"

#include <QCoroTask>
#include <QString>

#include <chrono>

namespace zelmo {

// Where and how voicemail audio is cached for playback.
struct VoicemailCacheOptions {
    TemporaryFolder folder;
    Clock* clock = &Clock::system();
    qint64 maxBytes = 50LL * 1024 * 1024;
    // A download that receives nothing for this long is abandoned.
    std::chrono::milliseconds stallLimit = std::chrono::seconds(30);
};

// Downloads a message's audio into `options.folder` as "voicemail_<id>.<wav|mp3>" (the id with every
// character but A–Z, a–z, 0–9, "_" and "-" replaced by "_"; "wav" when the reply's content type
// mentions wav, else "mp3") and returns the file's path. The file is owner-only, written to a partial
// file that is renamed over an earlier download of the same message once complete and flushed to
// disk. Throws VoicemailDownloadError ("Voicemail download failed (<status>)" for a status outside
// 200–299) and leaves no file behind on any failure. The first use of a folder in a run removes the
// "voicemail_" files an earlier run left there.
QCoro::Task<QString> cacheVoicemailForPlayback(QString address, QString voicemailId, VoicemailCacheOptions options = {});

// Deletes a cached file; never fails (a missing file, or one that cannot be removed, is left alone).
void deleteCachedVoicemail(const QString& path);

}  // namespace zelmo
