/*
 * Starts the program in order: console, COM, the engine project with its arguments, the window,
 * then the message loop.
 */
#include "host/native_plugins.h"
#include "host/win32/command_line.h"
#include "host/win32/console.h"
#include "host/win32/host_window.h"

#include <objbase.h>
#include <windows.h>

#include <memory>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using namespace zelmo::host;
    win32::ConnectConsole();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    // Relative paths: the engine resolves them against this program's folder.
    ZelmoProjectRef project = zelmo_project_create_for_data_folder("data");
    const std::vector<std::string> arguments = win32::CollectCommandLineArguments();
    // These pointers borrow the strings in `arguments`, which must stay alive and unchanged until
    // the project has received them.
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    zelmo_project_set_entry_arguments(project, static_cast<int>(argv.size()), argv.data());

    auto window = std::make_unique<win32::HostWindow>(project, &registerNativePlugins);
    if (!window->open("Zelmo Call Center", WindowGeometry{10, 10, 1280, 720})) {
        return 1;
    }
    window->setQuitWhenClosed(true);
    MSG message;
    // GetMessageW returns 0 for WM_QUIT and -1 on an error, so testing for > 0 ends the loop in
    // both cases.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    CoUninitialize();
    return 0;
}
