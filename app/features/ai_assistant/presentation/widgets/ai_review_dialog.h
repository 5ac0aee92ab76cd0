#pragma once

#include "features/ai_assistant/application/call_analysis_jobs.h"
#include "features/ai_assistant/domain/conversation_ai.h"
#include "shared/widgets/form_scaffold_dialog.h"

class QPlainTextEdit;

namespace zelmo {

class TextField;

// "Review AI result": the five values a reviewer may correct, prefilled from the analysis. Nothing is
// checked; an emptied field is saved as empty text. A save that fails leaves the dialog open with
// everything as typed and shows why, so no correction is lost.
class AiReviewDialog : public FormScaffoldDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 560;

    // The texts as typed, in the order the repository takes them.
    using Corrections = CallAnalysisReview::Corrections;

    AiReviewDialog(const ConversationAi& analysis, QWidget* parent = nullptr, Clock* clock = nullptr);

    Corrections corrections() const;

    QPlainTextEdit* summary() const { return m_summary; }
    TextField* outcome() const { return m_outcome; }
    TextField* disposition() const { return m_disposition; }
    TextField* sentiment() const { return m_sentiment; }
    TextField* priority() const { return m_priority; }

private:
    QPlainTextEdit* m_summary;
    TextField* m_outcome;
    TextField* m_disposition;
    TextField* m_sentiment;
    TextField* m_priority;
};

}  // namespace zelmo
