/*
 * Turns a list of extensions into a Qt name filter and opens Qt's file dialog with it. A cancelled
 * dialog's empty path becomes an absent result.
 */
#include "platform/dialog_file_picker.h"

#include <QFileDialog>

namespace zelmo {

// Qt splits the patterns inside the parentheses at spaces: "xlsx" and "csv" give "Supported files
// (*.xlsx *.csv)". The dot is added here, so ".csv" would become "*..csv".
QString DialogFilePicker::nameFilter(const QStringList& extensions) {
    if (extensions.isEmpty()) {
        return QStringLiteral("All files (*)");
    }
    QStringList patterns;
    for (const QString& extension : extensions) {
        patterns << QStringLiteral("*.") + extension;
    }
    return QStringLiteral("Supported files (%1)").arg(patterns.join(QLatin1Char(' ')));
}

// Blocks until the user closes the dialog, whose own event loop keeps running meanwhile.
std::optional<QString> DialogFilePicker::pickFile(const QString& title, const QStringList& extensions) {
    const QString path = QFileDialog::getOpenFileName(m_parent, title, QString(), nameFilter(extensions));
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

}  // namespace zelmo
