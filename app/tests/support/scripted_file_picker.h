#pragma once

#include "platform/file_picker.h"

#include <optional>

namespace zelmo::test {

// Answers the file dialog for the user: the path the test sets, or a cancel.
class ScriptedFilePicker : public FilePicker {
public:
    std::optional<QString> pickFile(const QString&, const QStringList&) override { return path; }
    std::optional<QString> path;
};

}  // namespace zelmo::test
