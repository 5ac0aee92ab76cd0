#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace zelmo {

// Asking the user for a file to open. Screens take this interface so tests can answer for the user.
class FilePicker {
public:
    virtual ~FilePicker() = default;

    // `extensions` without dots ("xlsx", "csv"); empty allows any file. Nothing when cancelled.
    virtual std::optional<QString> pickFile(const QString& title, const QStringList& extensions) = 0;
};

}  // namespace zelmo
