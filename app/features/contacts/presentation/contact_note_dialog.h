#pragma once

#include "shared/widgets/action_dialog.h"

#include <QCoroTask>

#include <optional>

class QPlainTextEdit;

namespace zelmo {

// Asks for a note on a contact: a box of a few lines, "Cancel" and "Save note".
class ContactNoteDialog : public ActionDialog {
    Q_OBJECT
public:
    static constexpr int kBoxWidth = 420;

    ContactNoteDialog(const QString& displayName, QWidget* parent = nullptr);

    QPlainTextEdit* box() const { return m_box; }
    // The typed text after "Save note"; none after "Cancel" or closing.
    static QCoro::Task<std::optional<QString>> askForNote(QString displayName, QWidget* parent);

private:
    QPlainTextEdit* m_box;
};

}  // namespace zelmo
