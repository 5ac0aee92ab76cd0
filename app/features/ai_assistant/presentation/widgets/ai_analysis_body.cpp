/*
 * Shows a finished analysis: a fixed header and button row around a scrolling middle of chips and
 * text sections. The widget works on its own copy of the analysis and is not updated in place;
 * after a review is stored, the job invalidates the provider and the owning dialog builds a new
 * instance. This view can therefore vanish while one of its coroutines waits, so _markReviewed()
 * and _edit() await through whileAlive, and _edit() gives the review dialog nothing that points
 * back here. Closing is left to the owner, through closeRequested.
 */
#include "features/ai_assistant/presentation/widgets/ai_analysis_body.h"

#include "core/notifications/action_reporter.h"
#include "core/notifications/app_toast.h"
#include "core/theme/style_role.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/formatters/fmt.h"
#include "features/ai_assistant/application/call_analysis_jobs.h"
#include "features/ai_assistant/presentation/widgets/ai_review_dialog.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_pill.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/plain_tool_tip.h"
#include "shared/widgets/quiet_scroll_area.h"
#include "shared/widgets/typography.h"
#include "shared/widgets/wrap_layout.h"

#include "state/provider_container.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {


const QString kNotDetected = QStringLiteral("Not detected.");

// Text made of spaces or line breaks counts as blank, just like an absent one.
bool isBlank(const std::optional<QString>& text) { return !text || text->trimmed().isEmpty(); }

QToolButton* iconButton(QStringView glyph, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(MaterialIcons::icon(glyph, AppColors::muted()));
    button->setIconSize(QSize(18, 18));
    button->setAutoRaise(true);
    button->setToolTip(tip);
    return button;
}

PlainLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new PlainLabel(text, parent);
    label->setFont(Typography::strong());
    return label;
}

// A bold title (with a control at its right) over a selectable text; blank text reads "Not detected.".
QWidget* section(const QString& title, const std::optional<QString>& text, QWidget* control = nullptr) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(heading(title, box), 1);
    if (control) {
        titleRow->addWidget(control);
    }
    column->addLayout(titleRow);
    auto* body = new PlainLabel(isBlank(text) ? kNotDetected : *text, box);
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(body);
    return box;
}

QWidget* chip(QStringView glyph, const QString& text) { return new AppPill(text, AppColors::brand(), MaterialIcons::icon(glyph)); }

// Asks the review dialog and deletes it once answered, whether or not the view that opened it is still there.
QCoro::Task<> askReview(QPointer<AiReviewDialog> review) {
    QCoro::Task<bool> asking = review->ask();
    co_await std::move(asking);
    // The dialog may have been destroyed with its parent during the wait, which clears the
    // QPointer. Otherwise the deletion is deferred, since the answer may come from one of the
    // dialog's own handlers.
    if (review) {
        review->deleteLater();
    }
}

}  // namespace

AiAnalysisBody::AiAnalysisBody(state::ProviderContainer& container, QString callLogId, const QString& caption,
                               ConversationAi analysis, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_callLogId(std::move(callLogId)),
      m_analysis(std::move(analysis)),
      m_close(iconButton(u"close", QStringLiteral("Close"), this)),
      // "&&" shows one ampersand rather than marking a shortcut.
      m_edit(new QPushButton(MaterialIcons::icon(u"edit", AppColors::brand()), QStringLiteral("Edit && review"), this)),
      m_review(new QPushButton(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new IconView(MaterialIcons::icon(u"auto_awesome"), AppColors::brand(), 24, this));
    auto* title = new ElidedLabel(QStringLiteral("Zelmo AI Assistant - ") + caption, 1, this);
    title->setFont(Typography::title());
    // The title is cut to one line when space is short, so the whole text is kept in the tool tip.
    title->setToolTip(plainToolTip(title->text()));
    title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    header->addWidget(title, 1, Qt::AlignVCenter);
    connect(m_close, &QToolButton::clicked, this, &AiAnalysisBody::closeRequested);
    header->addWidget(m_close);
    column->addLayout(header);

    auto* middle = new QWidget;
    auto* middleColumn = new QVBoxLayout(middle);
    middleColumn->setContentsMargins(0, 0, 8, 0);
    middleColumn->setSpacing(16);
    middleColumn->addWidget(chips());
    middleColumn->addWidget(sections());
    middleColumn->addStretch(1);
    column->addWidget(new QuietScrollArea(middle, Qt::Vertical, this), 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    StyleRoles::apply(m_edit, StyleRole::Outlined);
    // Neither button of this row is auto-default, so Enter pressed elsewhere in the dialog does
    // not start a review by chance.
    m_edit->setAutoDefault(false);
    connect(m_edit, &QPushButton::clicked, this, [this] { _edit(); });
    buttons->addWidget(m_edit);
    // A confirmed analysis gets a disabled "Reviewed" button, so the same confirmation is not
    // offered again.
    const bool reviewed = m_analysis.isReviewed();
    m_review->setText(reviewed ? QStringLiteral("Reviewed") : QStringLiteral("Mark reviewed"));
    m_review->setIcon(MaterialIcons::icon(u"verified", AppColors::onColor()));
    m_review->setEnabled(!reviewed);
    m_review->setAutoDefault(false);
    connect(m_review, &QPushButton::clicked, this, [this] { _markReviewed(); });
    buttons->addWidget(m_review);
    column->addLayout(buttons);
}

QWidget* AiAnalysisBody::chips() {
    auto* row = new QWidget;
    auto* wrap = new WrapLayout(8, row);
    wrap->setContentsMargins(0, 0, 0, 0);
    // Skips blank values, so a suffix never stands alone: a priority of "high" gives the chip
    // "high priority", a blank one gives no chip.
    const auto add = [wrap](QStringView glyph, const std::optional<QString>& value, const QString& suffix = {}) {
        if (!isBlank(value)) {
            wrap->addWidget(chip(glyph, *value + suffix));
        }
    };
    add(u"flag", m_analysis.outcome);
    add(u"tag", m_analysis.disposition);
    add(u"mood", m_analysis.sentiment);
    add(u"priority_high", m_analysis.priority, QStringLiteral(" priority"));
    if (m_analysis.callbackRequired) {
        wrap->addWidget(chip(u"phone_callback", QStringLiteral("Callback required")));
    }
    row->setVisible(wrap->count() > 0);
    return row;
}

// Summary and transcript appear even when blank, as "Not detected."; the other parts appear only
// when the analysis has them. An intent that is present but blank still gets its section, since
// the test is for presence.
QWidget* AiAnalysisBody::sections() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    m_copy = iconButton(u"content_copy", QStringLiteral("Copy summary"), box);
    // Copies the stored summary and not the label's text, so a missing one puts empty text on the
    // clipboard instead of "Not detected.".
    connect(m_copy, &QToolButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(m_analysis.summary.value_or(QString())); });
    column->addWidget(section(QStringLiteral("Summary"), m_analysis.summary, m_copy));
    if (m_analysis.primaryIntent) {
        column->addWidget(section(QStringLiteral("Customer intent"), m_analysis.primaryIntent));
    }
    // Gathers up to two lines, the time and then the reason. With a time alone the section has one
    // line; with neither, std::nullopt makes section() print its "Not detected." text.
    if (m_analysis.callbackRequired) {
        QStringList lines;
        if (m_analysis.callbackAt) {
            lines.append(Fmt::dateTime(m_analysis.callbackAt));
        }
        if (m_analysis.callbackReason && !m_analysis.callbackReason->isEmpty()) {
            lines.append(*m_analysis.callbackReason);
        }
        column->addWidget(section(QStringLiteral("Callback"),
                                  lines.isEmpty() ? std::nullopt : std::optional(lines.join(QLatin1Char('\n')))));
    }
    if (m_analysis.nextBestAction) {
        column->addWidget(section(QStringLiteral("Next best action"), m_analysis.nextBestAction));
    }
    if (!m_analysis.topics.empty()) {
        column->addWidget(heading(QStringLiteral("Topics"), box));
        auto* topics = new QWidget(box);
        auto* wrap = new WrapLayout(8, topics);
        wrap->setContentsMargins(0, 0, 0, 0);
        for (const AiTopic& topic : m_analysis.topics) {
            wrap->addWidget(new AppPill(topic.topic, AppColors::muted()));
        }
        column->addWidget(topics);
    }
    if (!m_analysis.actionItems.empty()) {
        column->addWidget(heading(QStringLiteral("Action items"), box));
        for (const AiActionItem& item : m_analysis.actionItems) {
            auto* row = new QHBoxLayout;
            row->setSpacing(10);
            row->addWidget(new IconView(MaterialIcons::icon(u"task"), AppColors::brand(), 18, box), 0, Qt::AlignTop);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            auto* description = new PlainLabel(item.description, box);
            description->setWordWrap(true);
            texts->addWidget(description);
            // An item of priority "normal" with a due time reads "normal - Due " followed by that
            // time; without one it reads just "normal".
            QString detail = item.priority;
            if (item.dueAt) {
                detail += QStringLiteral(" - Due ") + Fmt::dateTime(item.dueAt);
            }
            auto* meta = new PlainLabel(detail, box);
            meta->setFont(Typography::caption());
            Typography::setMuted(meta);
            texts->addWidget(meta);
            row->addLayout(texts, 1);
            column->addLayout(row);
        }
    }
    QString transcriptTitle = QStringLiteral("Transcript");
    // With "en" detected the title reads "Transcript (en)"; an absent or empty language leaves it
    // plain.
    if (m_analysis.detectedLanguage && !m_analysis.detectedLanguage->isEmpty()) {
        transcriptTitle += QStringLiteral(" (") + *m_analysis.detectedLanguage + QLatin1Char(')');
    }
    column->addWidget(section(transcriptTitle, m_analysis.transcript));
    return box;
}

// Starts the job that writes the confirmation and waits for its end only as long as this view
// exists. On success nothing is changed here, because the invalidated reading leads the dialog to
// replace the view; until then the button stays as it is.
QCoro::Task<> AiAnalysisBody::_markReviewed() {
    try {
        const auto job = startSessionJob<CallAnalysisMarkReviewed>(m_container, ActionReporter(this), m_callLogId, m_analysis.id);
        co_await whileAlive(this, job->result());
    } catch (const OwnerGone&) {
        // This view no longer exists, so the exception passes on before the handler below can use
        // it as the toast's context.
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());  // the dialog stays as it was
    }
}

QCoro::Task<> AiAnalysisBody::_edit() {
    // The submit function can run after a fetch has replaced this view, so it works from these
    // locals and not from members: the container is bound directly, and the id and the analysis
    // are copied.
    state::ProviderContainer& container = m_container;
    const QString callLogId = m_callLogId;
    const ConversationAi analysis = m_analysis;
    // The review belongs to the analysis dialog, not to this view, which a fetch replaces.
    QPointer<AiReviewDialog> review = new AiReviewDialog(analysis, window(), container.read(uiClockProvider));
    // A plain pointer for the function below, since review is moved away at the end. The function
    // is handed to that same dialog, which has to exist to submit.
    AiReviewDialog* dialog = review.data();
    review->setSubmit([analysis, dialog, &container, callLogId] {
        // corrections() is read when the user submits, so the job gets the texts as they stand
        // then, and it reports through the review dialog.
        return startSessionJob<CallAnalysisReview>(container, ActionReporter(dialog), callLogId, analysis, dialog->corrections())
            ->result();
    });
    // If this view goes first, only the waiting here ends: askReview() runs on with its own
    // QPointer and deletes the dialog once answered.
    co_await whileAlive(this, askReview(std::move(review)));
}

}  // namespace zelmo
