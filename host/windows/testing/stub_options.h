#pragma once

#include <string>
#include <vector>

namespace zelmo::host::win32::testing {

// How a test asks the stub engine to behave, through the program's own arguments:
//   --defer-frame      never present a frame (the window must then stay hidden)
//   --no-view          create no view (the program must then end with 1)
//   --close-after=MS   post WM_CLOSE to the view's top-level window MS after the view is created
//   --claim=MESSAGE    handle every offered top-level message of that number
struct StubOptions {
    bool deferFrame = false;
    bool noView = false;
    int closeAfterMs = 0;
    unsigned claimedMessage = 0;

    static StubOptions fromArguments(const std::vector<std::string>& arguments);
};

}  // namespace zelmo::host::win32::testing
