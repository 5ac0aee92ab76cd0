/*
 * Implements the picker interface with a dialog that opens over a given parent widget, or over
 * none when the parent is null.
 */
#pragma once

#include "platform/file_picker.h"

class QWidget;

namespace zelmo {

// The desktop's open-file dialog.
class DialogFilePicker : public FilePicker {
public:
    explicit DialogFilePicker(QWidget* parent = nullptr) : m_parent(parent) {}

    std::optional<QString> pickFile(const QString& title, const QStringList& extensions) override;
    static QString nameFilter(const QStringList& extensions);

private:
    // Not owned, and handed to each dialog, so it must outlive the last pickFile() call.
    QWidget* m_parent;
};

}  // namespace zelmo
