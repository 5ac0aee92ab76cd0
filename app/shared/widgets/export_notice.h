#pragma once

#include <QString>

class QWidget;

namespace zelmo {

class UrlLauncherClient;

// Tells where an export went: a success toast that names the saved file and its folder
// ("12 sessions exported to attendance.xlsx in Downloads."), with "Open folder" to show that folder
// in the desktop's file manager when there is a URL launcher to ask.
class ExportNotice {
public:
    ExportNotice() = delete;

    // `done` starts the message ("12 sessions exported"); `path` is the saved file's path.
    static void show(const QWidget* context, UrlLauncherClient* launcher, const QString& done, const QString& path);
    static QString message(const QString& done, const QString& path);
};

}  // namespace zelmo
