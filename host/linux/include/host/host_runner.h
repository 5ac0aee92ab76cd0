#pragma once

#include "host/host_window.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zelmo::host {

// The host program's whole run on this platform, with the window's construction injectable.
class HostRunner {
public:
    using WindowFactory = std::function<std::unique_ptr<HostWindow>(ZelmoProjectRef project)>;

    static constexpr const char* kTitle = "Zelmo Call Center";
    static constexpr WindowGeometry kGeometry{10, 10, 1280, 720};
    // From the start of the event loop until start-up's freed memory is handed back.
    static constexpr std::chrono::milliseconds kSettleTime{2000};

    // Builds the project from the data folder beside the program with `arguments`, opens the
    // window and runs the event loop until the window is gone. Gives 0 then, or 1 at once (no
    // loop) when the window cannot be opened. Needs a QApplication.
    static int run(const std::vector<std::string>& arguments, const char* dataFolder, const WindowFactory& makeWindow);
};

}  // namespace zelmo::host
