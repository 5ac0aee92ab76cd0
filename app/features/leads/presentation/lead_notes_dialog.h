#pragma once

#include "features/leads/domain/lead.h"
#include "shared/widgets/form_scaffold_dialog.h"

class QPlainTextEdit;

namespace zelmo {

class Clock;

// A lead's notes: what the imported sheet said of the lead, how often it was tried, and the notes
// field. "Save" runs the form's save with the text exactly as typed (untrimmed; an empty text
// clears the notes); a failed save keeps the dialog open with the text.
class LeadNotesDialog : public FormScaffoldDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 440;
    static constexpr int kNoteLines = 4;

    LeadNotesDialog(const Lead& lead, Clock& clock, QWidget* parent = nullptr);

    QPlainTextEdit* notes() const { return m_notes; }
    // The "FROM THE IMPORTED SHEET" box, when the lead has extra data.
    QWidget* sheetBox() const { return m_sheetBox; }
    QString text() const;

private:
    QPlainTextEdit* m_notes;
    QWidget* m_sheetBox = nullptr;
};

}  // namespace zelmo
