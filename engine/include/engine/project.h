#pragma once

#include <QString>
#include <QStringList>

namespace zelmo::engine {

// Where the application library and its resources lie, and how to start it. Relative paths are
// kept as given and resolved against the running program's folder, never the working directory,
// so the program behaves the same wherever it is started from.
class Project {
public:
    static constexpr const char* kAssetsFolderName = "zelmo_assets";
    static constexpr const char* kIcuDataFileName = "icudtl.dat";
    static constexpr const char* kApplicationLibraryName = "app.so";
    static constexpr const char* kDefaultEntryPoint = "zelmo_app_main";

    Project(QString assetsPath, QString icuDataPath, QString applicationLibraryPath);
    static Project forDataFolder(const QString& dataFolder);

    const QString& assetsPath() const { return m_assetsPath; }
    const QString& icuDataPath() const { return m_icuDataPath; }
    const QString& applicationLibraryPath() const { return m_applicationLibraryPath; }

    // Empty means the library's default entry point.
    const QString& entryPoint() const { return m_entryPoint; }
    void setEntryPoint(QString entryPoint) { m_entryPoint = std::move(entryPoint); }
    QString effectiveEntryPoint() const;

    const QStringList& entryArguments() const { return m_entryArguments; }
    void setEntryArguments(QStringList arguments) { m_entryArguments = std::move(arguments); }

    static QString resolve(const QString& path);

private:
    QString m_assetsPath;
    QString m_icuDataPath;
    QString m_applicationLibraryPath;
    QString m_entryPoint;
    QStringList m_entryArguments;
};

}  // namespace zelmo::engine
