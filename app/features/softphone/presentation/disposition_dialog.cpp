/*
 * Asks how a call went and saves the answer: an outcome, notes, a callback time and, where
 * offered, a new contact status. Apart from the notes, which stay in their text field, the choices
 * live in m_disposition, m_callback and m_status; chooseDisposition(), chooseStatus() and
 * setCallback() change them and then call refresh(), which redraws the form from them. The list of
 * outcomes comes from a provider watch and can be replaced while the dialog is open.
 * checkBeforeSave() has to pass before submit() runs, since submit() reads the outcome and the
 * call log id without testing them.
 */
#include "features/softphone/presentation/disposition_dialog.h"

#include "core/notifications/action_reporter.h"
#include "core/notifications/app_toast.h"
#include "core/theme/style_role.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/formatters/fmt.h"
#include "core/utils/phone/phone.h"
#include "core/utils/text/field_limits.h"
#include "features/softphone/application/call_outcome_save.h"
#include "features/softphone/data/disposition_repository.h"
#include "features/softphone/presentation/widgets/calling_choice_chip.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/fit_to_window.h"
#include "shared/widgets/info_note.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/plain_text_limit.h"
#include "shared/widgets/quiet_scroll_area.h"
#include "shared/widgets/time_picker_dialog.h"
#include "shared/widgets/tinted_box.h"
#include "shared/widgets/typography.h"
#include "shared/widgets/wrap_layout.h"

#include "state/async_value.h"
#include "state/provider_container.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kMaxFormHeight = 560;

PlainLabel* sectionLabel(const QString& text, QWidget* parent) {
    auto* label = new PlainLabel(text, parent);
    label->setFont(Typography::overline());
    Typography::setTextColor(label, AppColors::muted());
    return label;
}

}  // namespace

// Takes its own copy of the call, so the summary and the save do not depend on the call still
// existing elsewhere.
DispositionDialog::DispositionDialog(state::ProviderContainer& container, ActiveCall call, QWidget* parent)
    : FormScaffoldDialog(QStringLiteral("How did that call go?"), QStringLiteral("Save"), parent,
                         container.read(uiClockProvider)),
      m_container(container),
      m_call(std::move(call)) {
    setFixedWidth(kWidth);
    cancelButton()->setText(QStringLiteral("Skip"));

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(buildSummary());

    column->addWidget(sectionLabel(QStringLiteral("DISPOSITION"), content));
    m_empty = new PlainLabel(QStringLiteral("No dispositions configured."), content);
    Typography::setMuted(m_empty);
    column->addWidget(m_empty);
    m_chipArea = new QWidget(content);
    // The layout installs itself on its parent widget, so no pointer is kept; showDispositions()
    // reaches it through m_chipArea->layout().
    new WrapLayout(8, m_chipArea);
    column->addWidget(m_chipArea);

    m_dncNotice = new InfoNote(QStringLiteral("This adds the number to the Do Not Call list. Future calls and messages "
                                              "to it will be refused by the server."),
                               MaterialIcons::icon(u"block", AppColors::danger()), AppColors::danger(),
                               content);
    column->addWidget(m_dncNotice);

    auto* notesLabel = new PlainLabel(QStringLiteral("Notes"), content);
    notesLabel->setFont(Typography::strong());
    column->addWidget(notesLabel);
    m_notes = new QPlainTextEdit(content);
    m_notes->setPlaceholderText(QStringLiteral("What was said, what happens next"));
    m_notes->setAccessibleName(QStringLiteral("Notes"));
    // Tab moves on to the next control instead of typing a tab into the notes.
    m_notes->setTabChangesFocus(true);
    PlainTextLimit::apply(m_notes, FieldLimits::note);
    // Three lines of text plus 18 pixels for the frame and margins: with a line spacing of 16 that
    // is 66.
    m_notes->setFixedHeight(QFontMetrics(m_notes->font()).lineSpacing() * 3 + 18);
    column->addWidget(m_notes);

    column->addWidget(sectionLabel(QStringLiteral("SCHEDULE A CALLBACK"), content));
    auto* callbackRow = new QHBoxLayout;
    callbackRow->setSpacing(6);
    m_callbackButton = new QPushButton(MaterialIcons::icon(u"event_repeat", palette().color(QPalette::Highlight)),
                                       QString(), content);
    StyleRoles::apply(m_callbackButton, StyleRole::Outlined);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then open
    // the callback picker.
    m_callbackButton->setAutoDefault(false);
    m_clearCallback = new QToolButton(content);
    m_clearCallback->setIcon(MaterialIcons::icon(u"close", AppColors::muted()));
    m_clearCallback->setToolTip(QStringLiteral("Clear"));
    m_clearCallback->setAccessibleName(QStringLiteral("Clear"));
    m_clearCallback->setAutoRaise(true);
    callbackRow->addWidget(m_callbackButton);
    callbackRow->addWidget(m_clearCallback);
    callbackRow->addStretch(1);
    column->addLayout(callbackRow);
    connect(m_callbackButton, &QPushButton::clicked, this, [this] { pickCallback(); });
    connect(m_clearCallback, &QToolButton::clicked, this, &DispositionDialog::clearCallback);

    auto* statusLabel = sectionLabel(QStringLiteral("UPDATE CONTACT STATUS"), content);
    column->addWidget(statusLabel);
    m_statusArea = buildStatusChips();
    column->addWidget(m_statusArea);
    // Only a call the server matched to a contact has a status to change, and the server matches a
    // member's calls to their own contacts alone (and refuses a change of any other).
    statusLabel->setVisible(offersContactStatus());
    m_statusArea->setVisible(offersContactStatus());
    column->addStretch(1);
    // eventFilter() watches both rows for a new width, because their height depends on how the
    // chips wrap.
    for (QWidget* chips : {m_chipArea, m_statusArea}) {
        chips->installEventFilter(this);
    }

    // These two have to be set before the watch below and the closing refresh(): both can lead to
    // fitForm(), which reads m_content and m_scroll.
    m_content = content;
    m_scroll = new QuietScrollArea(content, Qt::Vertical, this);
    body()->addWidget(m_scroll);

    addCheck([this] { return checkBeforeSave(); });
    setSubmit([this] { return submit(); });

    // Loading and failed lists both read as empty; a list that arrives while open replaces the text.
    m_dispositionsWatch = m_container.listen(
        dispositionsProvider,
        [this](const state::AsyncValue<std::vector<CallDisposition>>& value) {
            showDispositions(value.valueOrNull().value_or(std::vector<CallDisposition>{}));
        },
        true);
    refresh();
}

// Opens the dialog and waits for its answer. The dialog is a child of `context` and can be
// destroyed with it during the wait, hence the QPointer and the test before deleteLater().
QCoro::Task<bool> DispositionDialog::show(QWidget* context, state::ProviderContainer& container, ActiveCall call) {
    QPointer<DispositionDialog> dialog = new DispositionDialog(container, std::move(call), context);
    const bool saved = co_await dialog->ask();
    if (dialog) {
        dialog->deleteLater();
    }
    co_return saved;
}

// Returned without a parent; adding it to the form's column gives it one. The second line stays
// empty here, since refresh() writes the number and talk time into it.
QWidget* DispositionDialog::buildSummary() {
    auto* box = new TintedBox({AppColors::muted(), 0.08, 0, 8});
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto* icon = new QLabel(box);
    const auto glyph = m_call.isIncoming() ? u"call_received" : u"call_made";
    icon->setPixmap(MaterialIcons::icon(glyph, AppColors::muted()).pixmap(20, 20));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* name = new PlainLabel(m_call.displayName(), box);
    name->setFont(Typography::strong());
    m_summaryLine = new PlainLabel(QString(), box);
    Typography::setMuted(m_summaryLine);
    text->addWidget(name);
    text->addWidget(m_summaryLine);
    row->addLayout(text, 1);
    return box;
}

// The order of m_statusChips matters to refresh(): "Leave as is" is chip 0, and the status at
// position i of ContactStatus::all() is chip i + 1.
QWidget* DispositionDialog::buildStatusChips() {
    auto* area = new QWidget;
    auto* wrap = new WrapLayout(8, area);
    auto add = [&](const QString& label, const QColor& color, std::optional<ContactStatus> status) {
        auto* chip = new CallingChoiceChip(label, color, area);
        wrap->addWidget(chip);
        m_statusChips.append(chip);
        // The status is captured by value, as the parameter it comes from is gone by the time the
        // chip is clicked.
        connect(chip, &QAbstractButton::clicked, this, [this, status] { chooseStatus(status); });
    };
    add(QStringLiteral("Leave as is"), AppColors::muted(), std::nullopt);
    for (const ContactStatus status : ContactStatus::all()) {
        add(status.label(), status.color(), status);
    }
    return area;
}

// Rebuilds the chips so that chip i belongs to m_dispositions[i], which refresh() relies on.
// m_disposition is a copy, not a pointer into the list, so an earlier choice outlives the change
// and the new chip with the same id is shown as checked.
void DispositionDialog::showDispositions(const std::vector<CallDisposition>& dispositions) {
    m_dispositions = dispositions;
    // Deleting the chips takes them out of the layout but leaves their pointers in the list, so
    // the list has to be cleared right after.
    qDeleteAll(m_dispositionChips);
    m_dispositionChips.clear();
    for (const CallDisposition& disposition : dispositions) {
        auto* chip = new CallingChoiceChip(disposition.label, disposition.color(), m_chipArea);
        m_chipArea->layout()->addWidget(chip);
        m_dispositionChips.append(chip);
        // Captures the id and looks the outcome up on the click, because a reference into the list
        // would dangle once a new list arrives.
        connect(chip, &QAbstractButton::clicked, this, [this, id = disposition.id] { chooseDisposition(id); });
    }
    refresh();
}

void DispositionDialog::chooseDisposition(const QString& id) {
    const auto found = std::find_if(m_dispositions.begin(), m_dispositions.end(),
                                    [&](const CallDisposition& disposition) { return disposition.id == id; });
    // An id that is not in the current list changes nothing.
    if (found == m_dispositions.end()) {
        return;
    }
    m_disposition = *found;
    // The do-not-call outcome sets the status it implies; another outcome chosen after it gives the
    // status back, unless the agent has picked one by hand meanwhile.
    if (found->isDnc()) {
        // Remembers the status only on the first do-not-call choice; a second click would
        // otherwise store the do-not-call status as the one to give back. For example, "Leave as
        // is" is stored as no value, the status becomes dnc, and another outcome then returns it
        // to no value.
        if (!m_statusSetByDnc) {
            m_statusBeforeDnc = m_status;
            m_statusSetByDnc = true;
        }
        m_status = ContactStatus::dnc;
    } else if (m_statusSetByDnc) {
        m_status = m_statusBeforeDnc;
        m_statusSetByDnc = false;
    }
    refresh();
}

// No value means "Leave as is". Clearing the flag makes the pick by hand stand: after do-not-call,
// a status picked here is kept when another outcome is chosen.
void DispositionDialog::chooseStatus(std::optional<ContactStatus> status) {
    m_status = status;
    m_statusSetByDnc = false;
    refresh();
}

// No value means that no callback is wanted.
void DispositionDialog::setCallback(std::optional<QDateTime> time) {
    m_callback = std::move(time);
    refresh();
}

// Redraws the form from the stored choices, and is called after each change to them. The talk time
// is worked out here too, so it shows the value at the last redraw and does not tick.
void DispositionDialog::refresh() {
    const QString talk = m_call.answeredAt()
                             ? QStringLiteral("talk time ") + Fmt::callDuration(m_call.talkTime(*m_container.read(uiClockProvider)))
                             : QStringLiteral("not answered");
    m_summaryLine->setText(Phone::format(m_call.remoteNumber()) + QStringLiteral("  -  ") + talk);

    // The text and the row of chips take turns in the same section, depending on whether there are
    // outcomes to show.
    m_empty->setVisible(m_dispositions.empty());
    m_chipArea->setVisible(!m_dispositions.empty());
    for (std::size_t i = 0; i < m_dispositions.size(); ++i) {
        // Compared by id, because m_disposition is a copy and may come from an earlier list.
        m_dispositionChips[qsizetype(i)]->setChecked(m_disposition && m_disposition->id == m_dispositions[i].id);
    }
    fitForm();
    m_dncNotice->setVisible(m_disposition && m_disposition->isDnc());

    m_callbackButton->setText(m_callback ? Fmt::dateTime(m_callback) : QStringLiteral("No callback"));
    m_clearCallback->setVisible(m_callback.has_value());

    m_statusChips.front()->setChecked(!m_status);
    const auto statuses = ContactStatus::all();
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        // One further on than the status, because chip 0 is "Leave as is", checked above when
        // there is no status.
        m_statusChips[qsizetype(i) + 1]->setChecked(m_status && *m_status == statuses[i]);
    }
}

void DispositionDialog::fitForm() {
    // The whole form shows when the screen has room for it; a longer one scrolls. It is measured at the
    // width it is shown at (until it is shown, at the width it will have): its rows of chips wrap, and
    // laid out at another width they hold that width's height.
    const int width = m_content->isVisible() ? m_content->width() : kWidth - 48;
    // Only a layout with wrapping parts has a height that depends on the width; for any other the
    // size hint is enough.
    const int height = m_content->layout()->hasHeightForWidth() ? m_content->layout()->totalHeightForWidth(width)
                                                                : m_content->sizeHint().height();
    // A form 400 high asks for 416; one 600 high would ask for 616, is held to 560 and scrolls. It
    // is a minimum, so the area can still grow with the dialog.
    m_scroll->setMinimumHeight(std::min(height + 16, kMaxFormHeight));  // room for the scroll bar's gutter
    // Outcomes that arrive once the dialog is open make it taller, where the window has room.
    FitToWindow::refit(this);
}

bool DispositionDialog::eventFilter(QObject* watched, QEvent* event) {
    // A row of chips laid out at a new width (the form's shown width, once it opens) holds a new height.
    if (event->type() == QEvent::Resize && (watched == m_chipArea || watched == m_statusArea)) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        // A change of height alone is ignored, since fitForm() changes heights itself and would
        // otherwise be called again by its own effect.
        if (resize->size().width() != resize->oldSize().width()) {
            fitForm();
        }
    }
    // The filter just looks on: the event still goes to the base class and is not swallowed here.
    return FormScaffoldDialog::eventFilter(watched, event);
}

// Asks for a date, then a time, and stores them together at the end, so leaving either picker
// without an answer keeps the earlier callback.
QCoro::Task<> DispositionDialog::pickCallback() {
    const QDateTime now = m_container.read(uiClockProvider)->now().toLocalTime();
    // Starts from the callback already set, or from 24 hours ahead. On a Monday at 10:20 with none
    // set, the date picker opens on Tuesday and the time picker at 11:20, an hour ahead.
    const QDate initialDate = (m_callback ? *m_callback : now.addSecs(24 * 3600)).date();
    const std::optional<QDate> date = co_await whileAlive(this, DatePickerDialog::pick(this, QStringLiteral("Callback date"), initialDate,
                                                                      now.date(), now.addDays(365).date()));
    // The dialog may have been closed or hidden while the picker was open; the answer is then
    // dropped.
    if (!date || !isVisible()) {
        co_return;
    }
    const QTime initialTime = (m_callback ? *m_callback : now.addSecs(3600)).time();
    const std::optional<QTime> time = co_await whileAlive(this, TimePickerDialog::pick(
        this, QStringLiteral("Callback time"), QTime(initialTime.hour(), initialTime.minute())));
    if (!time || !isVisible()) {
        co_return;
    }
    // Built from hour and minute alone, so the seconds are zero, and read as local time like the
    // clock value the suggestions came from.
    setCallback(QDateTime(*date, QTime(time->hour(), time->minute()), Qt::LocalTime));
}

// Both failures show a warning and stop the save. A missing outcome leaves the dialog open so that
// one can be picked; a call without a log id closes it, as nothing entered here could be stored
// for it.
bool DispositionDialog::checkBeforeSave() {
    if (!m_disposition) {
        AppToast::warning(this, QStringLiteral("Pick a disposition, or skip."));
        return false;
    }
    if (!m_call.callLogId()) {
        AppToast::warning(this, QStringLiteral("This call was not recorded on the server, so there is nothing to disposition."));
        reject();
        return false;
    }
    return true;
}

// Notes are trimmed, and blank ones are sent as no value instead of an empty text. Errors are not
// caught here, so a failed save leaves through the task and does not reach the success message.
QCoro::Task<> DispositionDialog::submit() {
    const QString trimmed = m_notes->toPlainText().trimmed();
    std::optional<QString> notes;
    if (!trimmed.isEmpty()) {
        notes = trimmed;
    }
    // Copied before the wait, so that the message at the end names the time that was saved even if
    // m_callback changes meanwhile.
    const std::optional<QDateTime> callback = m_callback;
    // The status goes along only where it was offered. The do-not-call outcome sets m_status even
    // when the status chips are hidden, so without this test a call with no matched contact would
    // ask for a status change.
    const auto job = startSessionJob<CallOutcomeSave>(
        m_container, ActionReporter(this),
        CallOutcomeSave::Outcome{.callLogId = *m_call.callLogId(), .disposition = *m_disposition, .notes = notes,
                                 .callbackAt = callback, .contactStatus = offersContactStatus() ? m_status : std::nullopt});
    co_await whileAlive(this, job->result());
    const QString message = callback
                                ? QStringLiteral("Saved, callback set for ") + Fmt::dateTime(callback) + QLatin1Char('.')
                                : QStringLiteral("Disposition saved.");
    AppToast::success(this, message);
}

}  // namespace zelmo
