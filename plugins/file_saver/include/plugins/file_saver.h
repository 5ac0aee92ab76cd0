#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>

namespace zelmo::plugins {

// Saves bytes into one folder under a name of the caller's choosing, reduced to a plain file name
// (no folders, no way out of the folder), and never over an existing file: "report.csv" becomes
// "report (1).csv" when the first is taken.
class FileSaver {
public:
    explicit FileSaver(QDir folder);

    // The saved file's full path; empty when it could not be written.
    QString save(const QString& name, const QString& extension, const QByteArray& bytes) const;

    static QString cleanName(const QString& name);
    static QString cleanExtension(const QString& extension);

private:
    QDir m_folder;
};

}  // namespace zelmo::plugins
