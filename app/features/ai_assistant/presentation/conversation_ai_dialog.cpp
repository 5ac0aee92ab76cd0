/*
 * Shows one call's analysis in a modal dialog and swaps its content as new readings arrive. The
 * constructor subscribes to the call's provider; present() picks a view for a reading, and
 * showContent() puts it in place of the previous widget. Refresh, retry and the follow timer do
 * not change the view themselves: they invalidate the provider, or run a job that does so, and the
 * result comes back through the subscription. While an analysis is in progress, follow() keeps a
 * timer running. show() ties these together and deletes the dialog after its end.
 */
#include "features/ai_assistant/presentation/conversation_ai_dialog.h"

#include "core/errors/app_failure.h"
#include "core/notifications/action_reporter.h"
#include "core/notifications/app_toast.h"
#include "core/theme/style_role.h"
#include "core/utils/async/dialog_answer.h"
#include "core/utils/async/dialog_end.h"
#include "core/utils/async/while_alive.h"
#include "features/ai_assistant/application/ai_assistant_providers.h"
#include "features/ai_assistant/application/call_analysis_jobs.h"
#include "features/ai_assistant/presentation/widgets/ai_analysis_body.h"
#include "features/ai_assistant/presentation/widgets/ai_not_processed.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/fit_to_window.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/typography.h"

#include "state/provider_container.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kMargin = 24;
constexpr int kMinimumWidth = 420;

// The column of the small states. Each item is centred where it is added; texts take the whole width
// and centre their lines, so they wrap at the width the dialog measures them at.
QVBoxLayout* centredColumn(QWidget* box) {
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    return column;
}

PlainLabel* centredText(const QString& text, QWidget* parent) {
    auto* label = new PlainLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

}  // namespace

ConversationAiDialog::ConversationAiDialog(state::ProviderContainer& container, QString callLogId, QString caption,
                                           QWidget* parent)
    : QDialog(parent),
      m_container(container),
      m_callLogId(std::move(callLogId)),
      m_caption(std::move(caption)),
      m_frame(new QVBoxLayout(this)) {
    setWindowTitle(QStringLiteral("Zelmo AI Assistant"));
    setModal(true);
    setMaximumSize(kMaxWidth, kMaxHeight);
    setMinimumWidth(kMinimumWidth);
    m_frame->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    // Subscribes last, because present() adds widgets to m_frame. m_analysis is also the last
    // member declared, so it is destroyed first, before the timer and the other members that
    // present() uses.
    m_analysis = container.listen(
        callAiAnalysisProvider(m_callLogId),
        [this](const state::AsyncValue<std::optional<ConversationAi>>& analysis) { present(analysis); }, true);
}

QCoro::Task<> ConversationAiDialog::show(QWidget* context, state::ProviderContainer& container, QString callLogId,
                                         QString caption) {
    // The dialog is a child of the context's window and may be destroyed with it, so it is held by
    // a QPointer, which then turns null.
    QPointer<ConversationAiDialog> dialog =
        new ConversationAiDialog(container, std::move(callLogId), std::move(caption), context ? context->window() : nullptr);
    dialog->open();
    // Its subscription goes with it, which releases the analysis: the next opening reads afresh.
    auto finishing = deletedAfter(dialog, dialogEnd(dialog.data()));
    co_await std::move(finishing);
}

// Tries the states in a fixed order: loading and error come first, so the value is read only once
// there is one, and a missing analysis comes before the status tests that dereference it. A
// reading with status "transcribing" ends in the processing view; one that is neither in progress
// nor failed ends in the results.
void ConversationAiDialog::present(const state::AsyncValue<std::optional<ConversationAi>>& analysis) {
    // A reading that follows the analysis keeps its progress on screen until it brings news.
    if (analysis.isRefreshing() && m_view == View::processing) {
        return;
    }
    // A reading without a value, without an analysis or with an ended one stops the timer; the
    // early return above leaves it running.
    follow(analysis.hasValue() && analysis.value() && analysis.value()->isProcessing());
    if (analysis.isLoading()) {
        auto* box = new QWidget;
        centredColumn(box)->addWidget(new Spinner(32, AppColors::brand(), box, m_container.read(uiClockProvider)), 0,
                                      Qt::AlignCenter);
        showContent(View::loading, box);
    } else if (analysis.hasError()) {
        // The callback here only reads again, while _retry() asks the backend for a new analysis.
        showContent(View::failed, EmptyState::error(AppFailure::from(analysis.error()).message(), [this] { fetchAgain(); }));
    } else if (const std::optional<ConversationAi>& found = analysis.value(); !found) {
        auto* view = new AiNotProcessed(m_container, m_callLogId, m_caption);
        connect(view, &AiNotProcessed::closeRequested, this, &QDialog::reject);
        showContent(View::notProcessed, view);
    } else if (found->isProcessing()) {
        showContent(View::processing, processingView(*found));
    } else if (found->isFailed()) {
        showContent(View::unavailable, unavailableView(*found));
    } else {
        auto* view = new AiAnalysisBody(m_container, m_callLogId, m_caption, *found);
        connect(view, &AiAnalysisBody::closeRequested, this, &QDialog::reject);
        showContent(View::results, view);
    }
}

void ConversationAiDialog::showContent(View view, QWidget* content) {
    if (m_content) {
        // It may be running the click that led here.
        m_content->hide();
        // Hiding has already taken it out of the layout's measuring; the deletion itself waits for
        // the event loop.
        m_content->deleteLater();
    }
    m_view = view;
    m_content = content;
    // The views are made without a parent; adding them to the frame makes the dialog their owner.
    m_frame->addWidget(content);
    if (view == View::results) {
        // The results take the room they are allowed; the other states stay compact.
        const QSize room = parentWidget() ? parentWidget()->size() - QSize(2 * kMargin, 2 * kMargin) : QSize(kMaxWidth, kMaxHeight);
        // A 1000 by 700 parent leaves 952 by 652 after a margin of 24 on each side, which gives
        // 860 by 652; a parent 400 wide leaves 352, which is raised to 420.
        resize(qBound(kMinimumWidth, room.width(), kMaxWidth), qBound(320, room.height(), kMaxHeight));
    }
    // Measured again around the new content, inside the window, its buttons in view.
    FitToWindow::refit(this);
}

void ConversationAiDialog::fetchAgain() { m_container.invalidate(callAiAnalysisProvider(m_callLogId)); }

void ConversationAiDialog::follow(bool inProgress) {
    if (!inProgress) {
        m_following.reset();
    } else if (!m_following) {
        // Made once and kept over later readings in progress, so a manual refresh does not restart
        // the interval. Holding it in m_following ties it to the dialog, and resetting that
        // pointer is what stops it.
        m_following = m_container.read(uiClockProvider)->periodic(kFollowInterval, [this] { fetchAgain(); });
    }
}

QWidget* ConversationAiDialog::processingView(const ConversationAi& analysis) {
    auto* box = new QWidget;
    QVBoxLayout* column = centredColumn(box);
    column->addWidget(new Spinner(28, AppColors::brand(), box, m_container.read(uiClockProvider)), 0, Qt::AlignCenter);
    column->addWidget(centredText(QStringLiteral("AI ") + analysis.processingStatus + QStringLiteral("..."), box));
    auto* refresh = new QPushButton(MaterialIcons::icon(u"refresh", AppColors::brand()), QStringLiteral("Refresh"), box);
    StyleRoles::apply(refresh, StyleRole::Outlined);
    connect(refresh, &QPushButton::clicked, this, &ConversationAiDialog::fetchAgain);
    column->addWidget(refresh, 0, Qt::AlignCenter);
    return box;
}

QWidget* ConversationAiDialog::unavailableView(const ConversationAi& analysis) {
    auto* box = new QWidget;
    QVBoxLayout* column = centredColumn(box);
    column->addWidget(new IconView(MaterialIcons::icon(u"error_outline"), AppColors::danger(), 40, box), 0,
                      Qt::AlignCenter);
    auto* title = centredText(QStringLiteral("AI analysis unavailable"), box);
    title->setFont(Typography::title());
    column->addWidget(title);
    // An absent and an empty error both fall back to the fixed sentence.
    auto* reason = centredText(analysis.lastError && !analysis.lastError->isEmpty()
                                   ? *analysis.lastError
                                   : QStringLiteral("The recording and call history remain available."),
                               box);
    Typography::setMuted(reason);
    column->addWidget(reason);
    auto* close = new QPushButton(QStringLiteral("Close"), box);
    StyleRoles::apply(close, StyleRole::Outlined);
    // Push buttons in a QDialog are auto-default unless told otherwise; switching that off here
    // leaves Retry as the default for Enter.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* retry = new QPushButton(MaterialIcons::icon(u"refresh", AppColors::onColor()), QStringLiteral("Retry"), box);
    retry->setDefault(true);
    connect(retry, &QPushButton::clicked, this, [this] { _retry(); });
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(close);
    buttons->addWidget(retry);
    buttons->addStretch(1);
    column->addLayout(buttons);
    return box;
}

QCoro::Task<> ConversationAiDialog::_retry() {
    try {
        // A successful job invalidates the provider itself, so nothing here touches the view.
        const auto job = startSessionJob<CallAnalysisRequest>(m_container, ActionReporter(this), m_callLogId);
        co_await whileAlive(this, job->result());
    } catch (const OwnerGone&) {
        // The dialog is gone, so the handler below, which uses it, must not run.
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());  // the dialog stays as it was
    }
}

}  // namespace zelmo
