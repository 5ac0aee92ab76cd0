/*
 * Holds the paths and entry settings an engine starts from. Paths stay as given until resolve()
 * makes them absolute.
 */
#include "engine/project.h"

#include <QCoreApplication>
#include <QDir>

namespace zelmo::engine {

Project::Project(QString assetsPath, QString icuDataPath, QString applicationLibraryPath)
    : m_assetsPath(std::move(assetsPath)),
      m_icuDataPath(std::move(icuDataPath)),
      m_applicationLibraryPath(std::move(applicationLibraryPath)) {}

Project Project::forDataFolder(const QString& dataFolder) {
    const QString prefix = dataFolder + QLatin1Char('/');
    return Project(prefix + QLatin1String(kAssetsFolderName), prefix + QLatin1String(kIcuDataFileName),
                   prefix + QLatin1String(kApplicationLibraryName));
}

// An unset or empty entry point means the default one.
QString Project::effectiveEntryPoint() const {
    return m_entryPoint.isEmpty() ? QString::fromLatin1(kDefaultEntryPoint) : m_entryPoint;
}

// Relative paths start at the program's folder, not the working directory: for a program in
// /opt/app, "data/x" gives /opt/app/data/x and "../x" gives /opt/x.
QString Project::resolve(const QString& path) {
    if (QDir::isAbsolutePath(path)) {
        return QDir::cleanPath(path);
    }
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).filePath(path));
}

}  // namespace zelmo::engine
