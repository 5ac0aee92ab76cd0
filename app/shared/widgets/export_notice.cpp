/*
 * Reports a finished export in a toast, which offers "Open folder" only when there is a launcher.
 * The button's handler starts openFolder() detached and does not wait for it.
 */
#include "shared/widgets/export_notice.h"

#include "core/notifications/app_toast.h"
#include "core/utils/async/run_detached.h"
#include "platform/url_launcher_client.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace zelmo {
namespace {

QCoro::Task<> openFolder(UrlLauncherClient* launcher, QUrl folder) {
    QCoro::Task<bool> launching = launcher->launch(folder);
    co_await std::move(launching);
}

}  // namespace

QString ExportNotice::message(const QString& done, const QString& path) {
    const QFileInfo file(path);
    // Names only the file and its nearest folder: "Orders saved" with /data/Reports/may.csv gives
    // "Orders saved to may.csv in Reports."
    return done + QStringLiteral(" to ") + file.fileName() + QStringLiteral(" in ") + file.dir().dirName() + QLatin1Char('.');
}

void ExportNotice::show(const QWidget* context, UrlLauncherClient* launcher, const QString& done, const QString& path) {
    if (!launcher) {
        AppToast::success(context, message(done, path));
        return;
    }
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    // The action holds the launcher as a plain pointer, so the launcher has to live as long as the
    // action can be pressed.
    AppToast::success(context, message(done, path), ToastAction{QStringLiteral("Open folder"), [launcher, folder] {
                                                                    runDetached(openFolder(launcher, folder), QStringLiteral("Opening the export's folder"));
                                                                }});
}

}  // namespace zelmo
