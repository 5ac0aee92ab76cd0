/*
 * Registers the first candidate file that Qt can read, the program's own copy before the system's;
 * failing both, it settles for an installed family of the given name.
 */
#include "core/theme/bundled_font.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QStringList>

namespace zelmo {

QString BundledFont::load(const QString& fileName, const QString& systemFolder, const QString& family) {
    const QStringList candidates{
        QCoreApplication::applicationDirPath() + QStringLiteral("/fonts/") + fileName,
        systemFolder + QLatin1Char('/') + fileName,
    };
    for (const QString& path : candidates) {
        if (!QFile::exists(path)) {
            continue;
        }
        // An unreadable file gives the id -1, which has no families, so the loop moves on to the
        // next path.
        const QStringList families = QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(path));
        if (!families.isEmpty()) {
            return families.first();
        }
    }
    return QFontDatabase::families().contains(family) ? family : QString();
}

}  // namespace zelmo
