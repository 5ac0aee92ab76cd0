#pragma once

#include "platform/dialog_file_picker.h"
#include "platform/file_picker.h"

#include "state/provider.h"

#include <memory>

namespace zelmo {

// How screens ask the user for a file to open: the desktop's open-file dialog. Tests answer for
// the user with a picker of their own.
inline const state::Provider<std::shared_ptr<FilePicker>> filePickerProvider{
    "filePicker", [](state::Ref&) -> std::shared_ptr<FilePicker> { return std::make_shared<DialogFilePicker>(); }};

}  // namespace zelmo
