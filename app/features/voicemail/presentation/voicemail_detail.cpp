/*
 * Builds the page for one message: a fixed frame made once in the constructor, and a results area
 * that fill() empties and rebuilds from m_voicemail. setVoicemail() stores a changed message and
 * calls fill() again, so the player and the buttons outlive each refresh. A button click starts a
 * repository action that runs on without the widget waiting for it. Its success changes nothing
 * here directly; the new state comes back through setVoicemail().
 */
#include "features/voicemail/presentation/voicemail_detail.h"

#include "core/notifications/app_toast.h"
#include "core/theme/style_role.h"
#include "features/voicemail/application/voicemail_providers.h"
#include "features/voicemail/data/voicemail_repository.h"
#include "features/voicemail/presentation/voicemail_player.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_pill.h"
#include "shared/widgets/info_note.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"
#include "shared/widgets/wrap_layout.h"

#include "state/provider_container.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

const QString kLowConfidenceNote = QStringLiteral("AI result may be inaccurate — review recommended.");

// A done change shows itself as the changed row arrives through the mailbox; a failed one is shown
// as a toast while the detail lives. The repository is kept until the action ends.
QCoro::Task<> showingFailure(QPointer<QWidget> context, [[maybe_unused]] std::shared_ptr<VoicemailRepository> repository,
                             QCoro::Task<> action) {
    // Being a coroutine, this holds its parameters in its own frame until it finishes. That keeps
    // the repository alive while its member coroutine, the action, is suspended.
    try {
        co_await std::move(action);
    } catch (...) {
        // The widget may have been destroyed during the wait, so the QPointer is tested after the
        // co_await and not before it.
        if (context) {
            AppToast::error(context, std::current_exception());
        }
    }
}

// Matching ignores case, so "High" and "URGENT" both give the danger colour. "low" and words not
// listed here fall through to the inactive colour.
QColor priorityColor(const QString& priority) {
    const QString word = priority.toLower();
    if (word == QLatin1String("high") || word == QLatin1String("urgent")) {
        return AppColors::danger();
    }
    return word == QLatin1String("medium") ? AppColors::warning() : AppColors::inactive();
}

QColor sentimentColor(const QString& sentiment) {
    const QString word = sentiment.toLower();
    if (word == QLatin1String("positive")) {
        return AppColors::success();
    }
    return word == QLatin1String("negative") ? AppColors::danger() : AppColors::inactive();
}

// A titled block of the detail: a bold title over a body the user can select and copy.
QWidget* section(const QString& title, const QString& body, QWidget* parent) {
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* heading = new PlainLabel(title, block);
    heading->setFont(Typography::strong());
    column->addWidget(heading);
    auto* text = new PlainLabel(body, block);
    text->setObjectName(QStringLiteral("sectionBody"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(text);
    return block;
}

QPushButton* outlined(const QString& label, QWidget* parent) {
    auto* button = new QPushButton(label, parent);
    StyleRoles::apply(button, StyleRole::Outlined);
    return button;
}

}  // namespace

// The player is created here for voicemail.id and is not replaced later, so one detail widget
// serves one message id for its whole life.
VoicemailDetail::VoicemailDetail(state::ProviderContainer& container, const Voicemail& voicemail, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_voicemail(voicemail),
      m_name(new PlainLabel(QString(), this)),
      m_number(new PlainLabel(QString(), this)),
      m_player(new VoicemailPlayer(container, voicemail.id, this)),
      m_results(new QWidget(this)),
      m_retry(outlined(QStringLiteral("Retry AI"), this)),
      m_complete(outlined(QStringLiteral("Mark completed"), this)),
      m_archive(outlined(QStringLiteral("Archive"), this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(14);
    m_name->setFont(Typography::headline());
    Typography::setMuted(m_number);
    auto* who = new QVBoxLayout;
    who->setSpacing(2);
    who->addWidget(m_name);
    who->addWidget(m_number);
    column->addLayout(who);
    column->addWidget(m_player);
    auto* results = new QVBoxLayout(m_results);
    results->setContentsMargins(0, 0, 0, 0);
    results->setSpacing(14);
    column->addWidget(m_results);

    // Reads the repository and the message id at the moment of the click, so the action uses the
    // current provider value. The returned task is dropped on purpose: a QCoro task starts at once
    // and continues without its handle, and showingFailure() catches what it throws.
    auto run = [this](QCoro::Task<> (VoicemailRepository::*action)(QString)) {
        const std::shared_ptr<VoicemailRepository> repository = m_container.read(voicemailRepositoryProvider);
        showingFailure(this, repository, ((*repository).*action)(m_voicemail.id));
    };
    connect(m_retry, &QPushButton::clicked, this, [run] { run(&VoicemailRepository::retryProcessing); });
    connect(m_complete, &QPushButton::clicked, this, [run] { run(&VoicemailRepository::setCompleted); });
    connect(m_archive, &QPushButton::clicked, this, [run] { run(&VoicemailRepository::archive); });
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    actions->addWidget(m_retry);
    actions->addWidget(m_complete);
    actions->addWidget(m_archive);
    column->addLayout(actions);
    column->addStretch(1);
    // Comes last because fill() needs the labels and the layout already installed on m_results.
    fill();
}

// An equal message returns early, which spares a rebuild that would drop the user's text
// selection. The new message must have the same id as the first, since m_player stays bound to
// that one.
void VoicemailDetail::setVoicemail(const Voicemail& voicemail) {
    if (voicemail == m_voicemail) {
        return;
    }
    m_voicemail = voicemail;
    fill();
}

void VoicemailDetail::fill() {
    const Voicemail& v = m_voicemail;
    m_name->setText(v.displayName());
    m_number->setText(v.fromNumber);
    // Only direct children are listed, because deleting each one also deletes its descendants; a
    // recursive list would go on to hold dangling pointers. Deleting at once, not later, also
    // takes the old blocks out of the layout before new ones are added. The layout itself is not a
    // widget and survives.
    for (QWidget* old : m_results->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        delete old;
    }
    // The cast holds because the constructor installs a QVBoxLayout on m_results and nothing here
    // replaces it.
    auto* results = static_cast<QVBoxLayout*>(m_results->layout());

    auto* chips = new QWidget(m_results);
    auto* wrap = new WrapLayout(8, chips);
    wrap->setContentsMargins(0, 0, 0, 0);
    if (v.aiPriority) {
        wrap->addWidget(new AppPill(*v.aiPriority + QStringLiteral(" priority"), priorityColor(*v.aiPriority), {}, true));
    }
    if (v.aiCategory) {
        wrap->addWidget(new AppPill(*v.aiCategory, AppColors::info(), {}, true));
    }
    if (v.sentiment) {
        wrap->addWidget(new AppPill(*v.sentiment, sentimentColor(*v.sentiment), {}, true));
    }
    if (v.needsCallback()) {
        wrap->addWidget(new AppPill(QStringLiteral("Callback required"), AppColors::warning(),
                                    MaterialIcons::icon(u"phone_callback"), true));
    }
    // A visible but empty row would still cost the column its 14 pixel spacing, so it is hidden
    // when no pill was added.
    chips->setVisible(wrap->count() > 0);
    results->addWidget(chips);
    // The comparison is strict: 0.64 brings the note, 0.65 does not. A message without a
    // confidence value gets no note.
    if (v.transcriptionConfidence && *v.transcriptionConfidence < kLowConfidence) {
        results->addWidget(
            new InfoNote(kLowConfidenceNote, MaterialIcons::icon(u"info"), AppColors::warning(), m_results));
    }
    if (v.processingFailed()) {
        // A missing or blank reason drops the colon part. "timeout " gives "AI processing failed:
        // timeout. Use Retry AI…", while a blank one gives "AI processing failed. Use Retry AI…".
        const QString reason = v.lastError.value_or(QString()).trimmed();
        results->addWidget(new InfoNote(QStringLiteral("AI processing failed") + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason)
                                            + QStringLiteral(". Use Retry AI to process the message again."),
                                        MaterialIcons::icon(u"error_outline"), AppColors::danger(), m_results));
    }
    // Stays empty unless processing failed, and then replaces the "not yet" wording below. Both
    // are fallbacks for absent values only: a failed message that already has a transcription
    // still shows it.
    const QString missing = v.processingFailed() ? QStringLiteral("Not available: AI processing failed.") : QString();
    const QStringList items = v.actionItemLines();
    QStringList bullets;
    for (const QString& item : items) {
        bullets << QStringLiteral("• ") + item;
    }
    results->addWidget(section(QStringLiteral("AI summary"),
                               v.aiSummary.value_or(missing.isEmpty() ? QStringLiteral("AI processing has not completed.") : missing),
                               m_results));
    results->addWidget(section(QStringLiteral("Transcription"),
                               v.transcriptionText.value_or(missing.isEmpty() ? QStringLiteral("Transcription pending.") : missing),
                               m_results));
    results->addWidget(section(QStringLiteral("Action items"),
                               bullets.isEmpty() ? QStringLiteral("No suggested actions.") : bullets.join(QLatin1Char('\n')),
                               m_results));
}

// Reads the live widgets, not m_voicemail, so it reflects what fill() last built. Pill labels come
// first, then the non-empty labels found under m_results at any depth, section headings among
// them.
QStringList VoicemailDetail::shownTexts() const {
    QStringList texts;
    for (const AppPill* pill : m_results->findChildren<AppPill*>()) {
        texts << pill->label();
    }
    for (const QLabel* label : m_results->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            texts << label->text();
        }
    }
    return texts;
}

}  // namespace zelmo
