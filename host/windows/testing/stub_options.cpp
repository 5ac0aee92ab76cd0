/*
 * Reads test options from the arguments; unknown ones are skipped, and the last of a repeated
 * option wins.
 */
#include "stub_options.h"

#include <cstdlib>
#include <string_view>

namespace zelmo::host::win32::testing {

StubOptions StubOptions::fromArguments(const std::vector<std::string>& arguments) {
    StubOptions options;
    for (const std::string& argument : arguments) {
        const std::string_view text(argument);
        if (text == "--defer-frame") {
            options.deferFrame = true;
        } else if (text == "--no-view") {
            options.noView = true;
        } else if (text.starts_with("--close-after=")) {
            // For --close-after=250 the number starts at index 14 and gives 250.
            options.closeAfterMs = std::atoi(argument.c_str() + text.find('=') + 1);
        } else if (text.starts_with("--claim=")) {
            // Base 0 accepts decimal and hexadecimal, so 16 and 0x10 mean the same message.
            options.claimedMessage = static_cast<unsigned>(std::strtoul(argument.c_str() + text.find('=') + 1, nullptr, 0));
        }
    }
    return options;
}

}  // namespace zelmo::host::win32::testing
