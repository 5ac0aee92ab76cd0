/*
 * Cleans the requested name and extension, then tries numbered variants until a new file can be
 * created in the folder. Every failure, from a missing folder to a short write, comes back as an
 * empty path.
 */
#include "plugins/file_saver.h"

#include <QFile>
#include <QRegularExpression>

namespace zelmo::plugins {
namespace {

constexpr int kMaxNameLength = 120;
constexpr int kMaxAttempts = 1000;

}  // namespace

FileSaver::FileSaver(QDir folder) : m_folder(std::move(folder)) {}

// Separators, colons and control characters become "_" before leading dots are stripped, so "../x"
// turns into ".._x" and then "_x".
QString FileSaver::cleanName(const QString& name) {
    QString cleaned;
    for (const QChar c : name) {
        const bool forbidden = c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
                               c.category() == QChar::Other_Control;
        cleaned += forbidden ? QLatin1Char('_') : c;
    }
    // Leading dots would hide the file or, as "..", name the parent folder.
    while (cleaned.startsWith(QLatin1Char('.')) || cleaned.startsWith(QLatin1Char(' '))) {
        cleaned.remove(0, 1);
    }
    // Trimming after the cut also removes a space that the cut left at the end.
    cleaned = cleaned.left(kMaxNameLength).trimmed();
    return cleaned.isEmpty() ? QStringLiteral("file") : cleaned;
}

QString FileSaver::cleanExtension(const QString& extension) {
    static const QRegularExpression notAlphanumeric(QStringLiteral("[^A-Za-z0-9]"));
    // ".pdf" gives "pdf" and "tar.gz" gives "targz"; at most 16 characters stay.
    return QString(extension).remove(notAlphanumeric).left(16);
}

QString FileSaver::save(const QString& name, const QString& extension, const QByteArray& bytes) const {
    if (!m_folder.exists() && !m_folder.mkpath(QStringLiteral("."))) {
        return {};
    }
    const QString base = cleanName(name);
    const QString ext = cleanExtension(extension);
    const QString suffix = ext.isEmpty() ? QString() : QLatin1Char('.') + ext;
    // Attempt 0 uses the plain name, so the last one tried ends in "(999)".
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        const QString fileName = attempt == 0 ? base + suffix : QStringLiteral("%1 (%2)%3").arg(base).arg(attempt).arg(suffix);
        QFile file(m_folder.filePath(fileName));
        // NewOnly fails when the name is taken, also when another program took it just now.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.write(bytes) != bytes.size() || !file.flush()) {
                // A partly written file is removed, so a failed save does not leave a truncated
                // one under the name.
                file.remove();
                return {};
            }
            return file.fileName();
        }
        if (!file.exists()) {
            return {};  // not a name clash: the folder refuses the file
        }
    }
    return {};
}

}  // namespace zelmo::plugins
