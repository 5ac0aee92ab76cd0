/*
 * Hands out paths in a "zelmo" folder under a given root, making the folder whenever a path is
 * asked for.
 */
#include "platform/temporary_folder.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace zelmo {

TemporaryFolder::TemporaryFolder() : TemporaryFolder(QStandardPaths::writableLocation(QStandardPaths::TempLocation)) {}

TemporaryFolder::TemporaryFolder(const QString& root) : m_folder(QDir(root).filePath(QStringLiteral("zelmo"))) {}

QString TemporaryFolder::path() const {
    return m_folder.mkpath(QStringLiteral(".")) ? m_folder.absolutePath() : QString();
}

QString TemporaryFolder::filePath(const QString& name) const {
    // Backslashes become slashes first, so "a\b.wav" and "a/b.wav" both give "b.wav"; "a/" leaves
    // nothing and becomes "file".
    QString plain = QFileInfo(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    if (plain.isEmpty() || plain == QLatin1String("..") || plain == QLatin1String(".")) {
        plain = QStringLiteral("file");
    }
    return QDir(path()).filePath(plain);
}

}  // namespace zelmo
