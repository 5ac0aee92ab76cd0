#pragma once

#include "features/ai_assistant/domain/conversation_ai.h"

#include <QCoroTask>
#include <QWidget>

class QPushButton;
class QToolButton;

namespace zelmo {

namespace state {
class ProviderContainer;
}

// A finished analysis: outcome chips, summary (with a copy button), intent, callback, next step,
// topics, action items and transcript, and the reviewer's two actions: confirm it unchanged, or
// correct five of its values.
class AiAnalysisBody : public QWidget {
    Q_OBJECT
public:
    AiAnalysisBody(state::ProviderContainer& container, QString callLogId, const QString& caption, ConversationAi analysis,
                   QWidget* parent = nullptr);

    QPushButton* editButton() const { return m_edit; }
    QPushButton* reviewButton() const { return m_review; }
    QToolButton* copyButton() const { return m_copy; }
    QToolButton* closeButton() const { return m_close; }

    QCoro::Task<> _markReviewed();
    // Opens the review; a saved review fetches the analysis again.
    QCoro::Task<> _edit();

signals:
    void closeRequested();

private:
    QWidget* chips();
    QWidget* sections();

    state::ProviderContainer& m_container;
    const QString m_callLogId;
    const ConversationAi m_analysis;
    QToolButton* m_copy = nullptr;
    QToolButton* m_close;
    QPushButton* m_edit;
    QPushButton* m_review;
};

}  // namespace zelmo
