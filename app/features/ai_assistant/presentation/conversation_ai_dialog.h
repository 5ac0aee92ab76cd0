#pragma once

#include "features/ai_assistant/domain/conversation_ai.h"

#include "base/timer.h"
#include "state/async_value.h"
#include "state/provider_subscription.h"

#include <QCoroTask>
#include <QDialog>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace zelmo {

namespace state {
class ProviderContainer;
}

// The automated analysis of one recorded call: start it, follow it, read it, copy its summary, and
// confirm or correct it. It shows whatever the latest fetch of the analysis holds, and fetches again
// after one of its own actions and, while the analysis is in progress, every few seconds until it ends
// (each opening reads afresh).
class ConversationAiDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 860;
    static constexpr int kMaxHeight = 760;
    // How often an analysis in progress is read again.
    static constexpr std::chrono::seconds kFollowInterval{5};

    // What the dialog is showing.
    enum class View { loading, failed, notProcessed, processing, unavailable, results };

    ConversationAiDialog(state::ProviderContainer& container, QString callLogId, QString caption,
                         QWidget* parent = nullptr);

    // Opens the dialog over `context`'s page and completes once it has closed.
    static QCoro::Task<> show(QWidget* context, state::ProviderContainer& container, QString callLogId, QString caption);

    View view() const { return m_view; }
    // The widget of the current view.
    QWidget* content() const { return m_content; }

    // "Retry" of a failed analysis: asks for it again, then fetches; a refused request changes nothing.
    QCoro::Task<> _retry();

private:
    void present(const state::AsyncValue<std::optional<ConversationAi>>& analysis);
    void showContent(View view, QWidget* content);
    void fetchAgain();
    // Reads the analysis again every few seconds while it is in progress, and stops once it is not.
    void follow(bool inProgress);
    QWidget* processingView(const ConversationAi& analysis);
    QWidget* unavailableView(const ConversationAi& analysis);

    state::ProviderContainer& m_container;
    const QString m_callLogId;
    const QString m_caption;
    View m_view = View::loading;
    QVBoxLayout* m_frame;
    QWidget* m_content = nullptr;
    std::unique_ptr<Timer> m_following;
    state::ProviderSubscription m_analysis;
};

}  // namespace zelmo
