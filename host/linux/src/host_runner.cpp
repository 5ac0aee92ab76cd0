#include "host/host_runner.h"

#include <QApplication>
#include <QTimer>

#include <malloc.h>

namespace zelmo::host {

int HostRunner::run(const std::vector<std::string>& arguments, const char* dataFolder, const WindowFactory& makeWindow) {
    ZelmoProjectRef project = zelmo_project_create_for_data_folder(dataFolder);
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    zelmo_project_set_entry_arguments(project, static_cast<int>(argv.size()), argv.data());

    std::unique_ptr<HostWindow> window = makeWindow(project);
    if (!window->open(kTitle, kGeometry)) {
        return 1;
    }
    window->setQuitWhenClosed(true);
    // Start-up frees much of what it allocates (a window-sized image for the first frame, the media
    // stack's plug-in scan, first layouts) but leaves it scattered through the heaps; once the
    // program has settled, that memory goes back to the system.
    QTimer::singleShot(kSettleTime, [] { malloc_trim(0); });
    QApplication::exec();
    window.reset();
    return 0;
}

}  // namespace zelmo::host
