/*
 * Builds the view for a call without an analysis and runs the request that makes one. The
 * constructor lays the widgets out once; from then on render() sets spinner, button and note from
 * m_busy and m_error. _process() changes those two fields and calls render() after each change, so
 * the widgets do not drift from the state.
 */
#include "features/ai_assistant/presentation/widgets/ai_not_processed.h"

#include "core/errors/app_failure.h"
#include "core/notifications/action_reporter.h"
#include "core/utils/async/while_alive.h"
#include "features/ai_assistant/application/call_analysis_jobs.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/info_note.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/typography.h"

#include "state/provider_container.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {

AiNotProcessed::AiNotProcessed(state::ProviderContainer& container, QString callLogId, const QString& caption,
                               QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_callLogId(std::move(callLogId)),
      m_spinner(new Spinner(16, AppColors::brand(), this, container.read(uiClockProvider))),
      m_generate(new QPushButton(this)),
      m_close(new QPushButton(QStringLiteral("Close"), this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new IconView(MaterialIcons::icon(u"auto_awesome"), AppColors::brand(), 48, this), 0,
                      Qt::AlignHCenter);
    auto* heading = new PlainLabel(caption, this);
    heading->setFont(Typography::title());
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    column->addWidget(heading);
    auto* text = new PlainLabel(QStringLiteral("No AI analysis has been generated for this recorded call."), this);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    Typography::setMuted(text);
    column->addWidget(text);
    // Made without text to hold its place between the explanation and the button row. It has to
    // exist before the first render(), which hides it while m_error is empty.
    m_note = new InfoNote(QString(), MaterialIcons::icon(u"error_outline"), AppColors::danger(), this);
    column->addWidget(m_note);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    row->addWidget(m_spinner);
    m_generate->setDefault(true);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    connect(m_generate, &QPushButton::clicked, this, [this] { _process(); });
    row->addWidget(m_generate);
    row->addStretch(1);
    column->addLayout(row);
    m_close->setFlat(true);
    // Keeps this button from taking over as the dialog's default when it gets the focus, so Enter
    // stays with the generate button.
    m_close->setAutoDefault(false);
    connect(m_close, &QPushButton::clicked, this, &AiNotProcessed::closeRequested);
    column->addWidget(m_close, 0, Qt::AlignHCenter);
    render();
}

void AiNotProcessed::render() {
    m_spinner->setVisible(m_busy);
    m_generate->setEnabled(!m_busy);
    m_generate->setText(m_busy ? QStringLiteral("Processing...") : QStringLiteral("Generate AI analysis"));
    m_generate->setIcon(m_busy ? QIcon() : MaterialIcons::icon(u"auto_awesome", AppColors::onColor()));
    if (m_error) {
        // The note was made without text; a new one carries the message.
        auto* note = new InfoNote(*m_error, MaterialIcons::icon(u"error_outline"), AppColors::danger(), this);
        // Swapping in place keeps the note's position in the column. The old note goes through
        // deleteLater(), and m_note must point to the new one before setVisible() below.
        static_cast<QVBoxLayout*>(layout())->replaceWidget(m_note, note);
        m_note->deleteLater();
        m_note = note;
    }
    m_note->setVisible(m_error.has_value());
}

QCoro::Task<> AiNotProcessed::_process() {
    // The disabled button stops a second press, but this method is public, so a direct call during
    // a running request has to end here too.
    if (m_busy) {
        co_return;
    }
    m_busy = true;
    // Cleared before render() so that the message of an earlier failure disappears while the new
    // attempt runs.
    m_error.reset();
    render();
    std::optional<QString> failure;
    try {
        // The re-read normally brings the in-progress state, which replaces this view.
        const auto job = startSessionJob<CallAnalysisRequest>(m_container, ActionReporter(this), m_callLogId);
        co_await whileAlive(this, job->result());
    } catch (const OwnerGone&) {
        // Has to stand before the general handler: treated as an ordinary failure, it would go on
        // to write members and call render() on a widget that is gone.
        throw;
    } catch (...) {
        failure = AppFailure::from(std::current_exception()).message();
    }
    // Reached after success as well as failure. After success failure is empty, so the note stays
    // hidden and the button can be pressed again if the view is still there.
    m_busy = false;
    m_error = failure;
    render();
}

}  // namespace zelmo
