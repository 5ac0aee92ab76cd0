#include "host/command_line.h"
#include "host/host_runner.h"
#include "host/native_plugins.h"
#include "host/qt_host_window.h"

#include <QApplication>

int main(int argc, char** argv) {
    using namespace zelmo::host;
    const std::vector<std::string> arguments = CommandLine::arguments(argc, argv);
    // Qt sees only the program name: every argument belongs to the application, none to the toolkit.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setQuitOnLastWindowClosed(false);  // the host window's closing ends the loop
    return HostRunner::run(arguments, "data", [](ZelmoProjectRef project) {
        return std::make_unique<QtHostWindow>(project, &registerNativePlugins);
    });
}
