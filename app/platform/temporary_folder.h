#pragma once

#include <QDir>
#include <QString>

namespace zelmo {

// The application's folder inside the system's temporary folder, for playback files, downloaded
// voicemail and call reports.
class TemporaryFolder {
public:
    TemporaryFolder();
    explicit TemporaryFolder(const QString& root);

    // Created on first use; empty when it cannot be.
    QString path() const;
    // A path inside the folder for `name`, reduced to a plain file name.
    QString filePath(const QString& name) const;

private:
    QDir m_folder;
};

}  // namespace zelmo
