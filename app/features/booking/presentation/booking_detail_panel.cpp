/*
 * Shows one booking in a dialog and runs the actions offered on it. m_booking is the copy on show:
 * a stage action, a re-read or a change report replaces it, and redraw then rebuilds title,
 * details and buttons from it. Stage moves and sends go through _run, which handles the busy
 * state, errors and toasts; edits and edit requests have their own paths. m_changed collects
 * whether anything happened that the caller's list should know of, and show hands it out once the
 * dialog has closed. The coroutines wait through whileAlive, and its OwnerGone has to pass through
 * them untouched, as the members are no longer there to use.
 */
#include "features/booking/presentation/booking_detail_panel.h"

#include "shared/widgets/fit_to_window.h"

#include "core/errors/app_failure.h"
#include "core/notifications/action_reporter.h"
#include "core/notifications/app_toast.h"
#include "core/utils/async/dialog_answer.h"
#include "core/utils/async/dialog_end.h"
#include "core/utils/async/while_alive.h"
#include "features/auth/application/session_controller.h"
#include "features/booking/application/booking_edit_request.h"
#include "features/booking/application/booking_providers.h"
#include "features/booking/application/booking_stage_jobs.h"
#include "features/booking/presentation/booking_detail_action_row.h"
#include "features/booking/presentation/booking_detail_delivery.h"
#include "features/booking/presentation/booking_detail_grid.h"
#include "features/booking/presentation/booking_detail_history.h"
#include "features/booking/presentation/booking_detail_message.h"
#include "features/booking/application/booking_detail_providers.h"
#include "features/booking/presentation/booking_detail_title.h"
#include "features/booking/presentation/booking_form_dialog.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/info_note.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/reason_dialog.h"

#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kMargin = 24;
constexpr int kNarrowMargin = 16;
constexpr int kLabelWidth = 140;
constexpr int kNarrowLabelWidth = 104;
// Also enters the height sum in fitHeight, once for each of the two gaps between title, details
// and actions.
constexpr int kSectionSpacing = 14;

}  // namespace

// The action callbacks drop the tasks they start: a QCoro task begins running when called and
// carries on without its handle. "Close" reads m_changed at the click, not at construction.
BookingDetailPanel::BookingDetailPanel(state::ProviderContainer& container, routing::Router& router, Booking booking,
                                       QWidget* parent)
    : QDialog(parent),
      m_container(container),
      m_router(router),
      m_booking(std::move(booking)),
      m_messageColor(AppColors::muted()),
      m_scroll(new QScrollArea),
      m_actions(new BookingDetailActionRow({.close = [this] { closeWith(m_changed); },
                                            .edit = [this] { _edit(); },
                                            .requestEdit = [this] { _requestEdit(); },
                                            .returnToAgent = [this] { _returnToAgent(); },
                                            .reject = [this] { _reject(); },
                                            .move = [this](BookingStatus target) { _setStatus(target); },
                                            .confirm = [this] { _confirm(); }})) {
    setModal(true);
    setWindowTitle(m_booking.name);
    // Without a parent there is no window to measure, so narrow stays false and the wide sizes
    // apply; later uses of window under narrow rely on that.
    const QWidget* window = parent ? parent->window() : nullptr;
    const bool narrow = window && window->width() < kNarrowWindow;
    m_margin = narrow ? kNarrowMargin : kMargin;
    m_labelWidth = narrow ? kNarrowLabelWidth : kLabelWidth;
    m_maxHeight = window ? window->height() * 92 / 100 : QWIDGETSIZE_MAX;
    auto* frame = new QVBoxLayout(this);
    // Top and bottom margins add up to 2 * m_margin - 12, the same figure fitHeight subtracts.
    // With a margin of 24 they are 20 and 16, together 36. Change both places together.
    frame->setContentsMargins(m_margin, m_margin - 4, m_margin, m_margin - 8);
    frame->setSpacing(kSectionSpacing);
    // The dialog follows its layout's size hint, so fixing the scroll area's height in fitHeight
    // is enough to resize the whole panel.
    frame->setSizeConstraint(QLayout::SetFixedSize);
    m_title = new QWidget;
    frame->addWidget(m_title);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // In a window 600 wide this is 552 - 2 * 16 = 520, so the content and its margins together
    // take the 92 %.
    m_scroll->setFixedWidth(narrow ? window->width() * 92 / 100 - 2 * m_margin : kContentWidth);
    frame->addWidget(m_scroll, 1);
    // The actions stay in view below the details however short the window.
    FitToWindow::keepBelowContent(m_actions);
    frame->addWidget(m_actions);

    // Needs the title already placed in the layout and the margins, label width and maximum height
    // set, since redraw uses them all.
    redraw();
    m_profile = container.listen(currentProfileProvider, [this](const std::optional<std::optional<Profile>>& previous,
                                                                const std::optional<Profile>& next) {
        // Only who the viewer is and their role change what the panel offers.
        const auto key = [](const std::optional<Profile>& profile) {
            // No profile maps to an empty id and -1, so signing in or out also counts as a
            // difference, while a changed display name does not.
            return profile ? std::pair(profile->id(), profile->role().index()) : std::pair(QString(), -1);
        };
        if (!previous || key(*previous) != key(next)) {
            redraw();
        }
    });
    m_feed = container.listen(
        bookingChangeProvider(m_booking.id),
        [this](const std::optional<state::AsyncValue<int>>& previous, const state::AsyncValue<int>& next) {
            // Any new counter value, the first one included, may mean the booking changed.
            if (!next.hasValue() || (previous && previous->hasValue() && previous->value() == next.value())) {
                return;
            }
            _refreshFromRealtime();
        },
        true);
}

BookingDetailPanel::~BookingDetailPanel() = default;

// Booking is taken by value and moved into the panel. The result is read only after the dialog has
// ended, and through a QPointer, because the panel can be destroyed with its parent window while
// this waits; the outcome is then none.
QCoro::Task<std::optional<bool>> BookingDetailPanel::show(QWidget* context, state::ProviderContainer& container,
                                                          routing::Router& router, Booking booking) {
    QPointer<BookingDetailPanel> panel =
        new BookingDetailPanel(container, router, std::move(booking), context ? context->window() : nullptr);
    panel->open();
    auto finishing = deletedAfter(panel, dialogEnd(panel.data()));
    co_await std::move(finishing);
    std::optional<bool> outcome;
    if (panel) {
        outcome = panel->outcome();
    }
    co_return outcome;
}

QPushButton* BookingDetailPanel::closeButton() const { return m_actions->closeButton(); }

const QList<QPushButton*>& BookingDetailPanel::actionButtons() const { return m_actions->actionButtons(); }

QMenu* BookingDetailPanel::moveMenu() const { return m_actions->moveMenu(); }

void BookingDetailPanel::closeWith(bool outcome) {
    // Set before accept, which ends the dialog and lets show read the outcome. Closing in another
    // way, such as with Escape, leaves it empty.
    m_outcome = outcome;
    accept();
}

// Replaces title, details and action row content as a whole. It can run in the middle of an
// action, so it also puts the busy state and the scroll position back.
void BookingDetailPanel::redraw() {
    const std::optional<Profile> viewer = m_container.read(currentProfileProvider);
    // Read before the old content is taken out, which would lose the position.
    const int scrolled = m_scroll->verticalScrollBar()->value();

    auto* title = new BookingDetailTitle(m_booking);
    // The title's own layout: the dialog may have put all it holds into a scrolling area of its own.
    m_title->parentWidget()->layout()->replaceWidget(m_title, title);
    m_title->hide();
    m_title->deleteLater();
    m_title = title;

    // The old content may hold the button whose click led here: it goes once that click is over.
    if (QWidget* old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    m_scroll->setWidget(content());
    QPointer<QScrollArea> scroll(m_scroll);
    // Waits for the event loop so that the new content has been laid out; set right away, the
    // value would be cut to a scroll range that does not fit the new content yet.
    QTimer::singleShot(0, m_scroll, [scroll, scrolled] { scroll->verticalScrollBar()->setValue(scrolled); });

    m_actions->present(m_booking, BookingDetailActions::of(m_booking, viewer), m_scroll->width());
    // The delivery card has just been created and knows nothing of an action under way, so the
    // current state is applied again.
    setBusy(m_busy);
    fitHeight();
}

// Gives the scroll area the height its content wants, at least 160 and at most what the window
// leaves after title, actions, gaps and margins. In a window 800 high the whole panel may take
// 736.
void BookingDetailPanel::fitHeight() {
    QWidget* body = m_scroll->widget();
    // Room for the vertical scroll bar is always set aside, so wrapped text is measured at the
    // width it has when the bar shows.
    const int width = m_scroll->width() - m_scroll->verticalScrollBar()->sizeHint().width();
    const int wanted = body->hasHeightForWidth() ? body->heightForWidth(width) : body->sizeHint().height();
    const int around = m_title->sizeHint().height() + m_actions->sizeHint().height() + 2 * kSectionSpacing +
                       2 * m_margin - 12;
    m_scroll->setFixedHeight(qBound(160, wanted, m_maxHeight - around));
}

QWidget* BookingDetailPanel::content() {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSectionSpacing);
    if (m_booking.rejectionReason && !m_booking.rejectionReason->isEmpty()) {
        column->addWidget(new InfoNote(QStringLiteral("Rejected: ") + *m_booking.rejectionReason,
                                       MaterialIcons::icon(u"cancel"), AppColors::danger()));
    }
    if (m_booking.returnNote && !m_booking.returnNote->isEmpty()) {
        column->addWidget(new InfoNote(QStringLiteral("Returned to agent: ") + *m_booking.returnNote,
                                       MaterialIcons::icon(u"undo"), AppColors::warning()));
    }
    column->addWidget(new BookingDetailGrid(m_container, m_router, m_booking, m_labelWidth));

    // The former card goes away with the old content. Clearing the pointer keeps setBusy from
    // reaching it when the booking is no longer confirmed.
    m_delivery = nullptr;
    if (m_booking.bookingStatus == BookingStatus::confirmed) {
        const std::optional<Profile> viewer = m_container.read(currentProfileProvider);
        BookingDetailDelivery::State state;
        // Statuses reported by a send from this panel take precedence over those stored in the
        // booking.
        state.email = m_emailStatus.value_or(m_booking.emailStatus);
        state.sms = m_smsStatus.value_or(m_booking.smsStatus);
        state.canSend = BookingDetailActions::of(m_booking, viewer).isSupervisor;
        state.message = m_message;
        state.messageColor = m_messageColor;
        m_delivery = new BookingDetailDelivery(state, [this] { _sendConfirmation(); }, m_container.read(uiClockProvider));
        column->addWidget(m_delivery);
    }
    m_history = new BookingDetailHistory(m_container, m_booking.id);
    column->addWidget(m_history);
    column->addStretch(1);
    return body;
}

void BookingDetailPanel::setBusy(bool busy) {
    m_busy = busy;
    m_actions->setBusy(busy);
    if (m_delivery) {
        m_delivery->setBusy(busy);
    }
}

// Awaits the action, then handles failure and success apart. The busy state set here outlasts the
// redraws in between and ends in the last step.
QCoro::Task<> BookingDetailPanel::_run(QCoro::Task<BookingStageOutcome> action, std::optional<BookingStatus> movedTo) {
    setBusy(true);
    const BookingStatus stageBefore = m_booking.bookingStatus;
    std::optional<BookingStageOutcome> outcome;
    std::exception_ptr failure;
    try {
        outcome = co_await whileAlive(this, std::move(action));
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        // Kept for later because C++ allows no co_await inside a catch block, and the failure path
        // has to await a re-read.
        failure = std::current_exception();
    }
    if (failure) {
        if (isShown()) {
            AppToast::error(this, failure);
        }
        if (movedTo) {
            // The move may have gone through before a failed send: show the booking as it is, changed only
            // if its stage did.
            const bool changedBefore = m_changed;
            try {
                QCoro::Task<> refresh = _refresh();
                co_await whileAlive(this, std::move(refresh));
            } catch (const OwnerGone&) {
                throw;
            } catch (...) {
                // The panel keeps what it shows; the next change or action reads again.
            }
            m_changed = changedBefore || m_booking.bookingStatus != stageBefore;
        }
        // A booking that reads confirmed after a send or a move to confirmed: the confirmation failed.
        const bool sends = !movedTo || *movedTo == BookingStatus::confirmed;
        if (sends && m_booking.bookingStatus == BookingStatus::confirmed) {
            showMessage(BookingDetailMessage::failure(AppFailure::from(failure).message()));
        }
    } else {
        m_changed = true;
    }
    if (!failure && isShown()) {
        // With no failure the outcome is set. It may come without a booking, and then the one on
        // show stays.
        if (outcome->booking) {
            m_booking = *outcome->booking;
        }
        if (movedTo) {
            AppToast::success(this, QStringLiteral("Moved to ") + movedTo->label() + QLatin1Char('.'));
        }
        if (outcome->sent) {
            // Stored before showMessage, whose redraw builds the delivery card from these values.
            m_emailStatus = outcome->sent->emailStatus;
            m_smsStatus = outcome->sent->smsStatus;
            const BookingDetailMessage shown = BookingDetailMessage::of(*outcome->sent);
            showMessage(shown);
            if (shown.warning) {
                AppToast::warning(this, shown.text);
            } else {
                AppToast::success(this, shown.text);
            }
        } else {
            // Only needed without a send report, as showMessage redraws by itself.
            redraw();
        }
    }
    if (isShown()) {
        setBusy(false);
    }
}

// Text and colour are kept in members so that the message survives later redraws, each of which
// builds a new delivery card.
void BookingDetailPanel::showMessage(const BookingDetailMessage& message) {
    m_message = message.text;
    m_messageColor = message.color;
    redraw();
}

// Reads the booking and its history again. A failed read throws to the caller, and both callers
// swallow it; m_changed is already true by then.
QCoro::Task<> BookingDetailPanel::_refresh() {
    m_changed = true;
    const QString id = m_booking.id;
    m_container.invalidate(bookingDetailHistoryProvider(id));
    const std::shared_ptr<BookingRepository> repository = m_container.read(bookingRepositoryProvider);
    // By id: the same booking or nothing (gone, or no longer in the user's reach). With nothing back
    // the panel keeps the booking it shows.
    QCoro::Task<std::optional<Booking>> read = repository->booking(id);
    const std::optional<Booking> fresh = co_await whileAlive(this, std::move(read));
    if (isShown() && fresh) {
        m_booking = *fresh;
        redraw();
    }
}

// The common way for returning, rejecting, confirming and the "Move" menu. The job is held in this
// coroutine until _run is done with its result.
QCoro::Task<> BookingDetailPanel::_setStatus(BookingStatus status, std::optional<QString> note) {
    // A move to confirmed sends the confirmation too, within the same action.
    const auto job = startSessionJob<BookingMove>(m_container, ActionReporter(this), m_booking.id, status, std::move(note));
    QCoro::Task<> run = _run(job->result(), status);
    co_await whileAlive(this, std::move(run));
}

// Takes the label first, while askFor wants the title first. Both are strings, so a mix-up would
// still compile.
QCoro::Task<std::optional<QString>> BookingDetailPanel::_prompt(QString label, QString title) {
    QCoro::Task<std::optional<QString>> ask = ReasonDialog::askFor(title, label, this);
    co_return co_await whileAlive(this, std::move(ask));
}

QCoro::Task<> BookingDetailPanel::_returnToAgent() {
    const QString agent = m_booking.agentName && !m_booking.agentName->isEmpty() ? *m_booking.agentName : QStringLiteral("the agent");
    QCoro::Task<std::optional<QString>> ask = _prompt(QStringLiteral("What should they fix?"), QStringLiteral("Return to ") + agent);
    const std::optional<QString> note = co_await whileAlive(this, std::move(ask));
    // No answer means the prompt was cancelled, and the booking stays as it is.
    if (!note) {
        co_return;
    }
    QCoro::Task<> move = _setStatus(BookingStatus::returned, note);
    co_await whileAlive(this, std::move(move));
}

QCoro::Task<> BookingDetailPanel::_reject() {
    QCoro::Task<std::optional<QString>> ask =
        _prompt(QStringLiteral("Reason (the agent will see this)"), QStringLiteral("Reject ") + m_booking.reference);
    const std::optional<QString> reason = co_await whileAlive(this, std::move(ask));
    if (!reason) {
        co_return;
    }
    QCoro::Task<> move = _setStatus(BookingStatus::rejected, reason);
    co_await whileAlive(this, std::move(move));
}

QCoro::Task<> BookingDetailPanel::_confirm() {
    QCoro::Task<> move = _setStatus(BookingStatus::confirmed);
    co_await whileAlive(this, std::move(move));
}

// Passes no target stage to _run, which marks this as a plain send: a failure then triggers no
// re-read, as no stage was due to change.
QCoro::Task<> BookingDetailPanel::_sendConfirmation() {
    const auto job = startSessionJob<BookingConfirmationSend>(m_container, ActionReporter(this), m_booking.id);
    QCoro::Task<> run = _run(job->result());
    co_await whileAlive(this, std::move(run));
}

QCoro::Task<> BookingDetailPanel::_requestEdit() {
    QCoro::Task<std::optional<QString>> ask = _prompt(QStringLiteral("What needs changing?"), QStringLiteral("Request an edit"));
    const std::optional<QString> note = co_await whileAlive(this, std::move(ask));
    if (!note) {
        co_return;
    }
    // Set only after the prompt, so cancelling it leaves nothing to undo. This path does without
    // _run because the request yields no stage outcome to show.
    setBusy(true);
    try {
        const auto job = startSessionJob<BookingEditRequest>(m_container, ActionReporter(this), m_booking.id, *note);
        co_await whileAlive(this, job->result());
        // The change feed brings the unlocked booking.
        if (isShown()) {
            AppToast::success(this, QStringLiteral("An admin has been asked to unlock this booking."));
        }
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        if (isShown()) {
            AppToast::error(this, std::current_exception());
        }
    }
    if (isShown()) {
        setBusy(false);
    }
}

QCoro::Task<> BookingDetailPanel::_edit() {
    // The form decides between a plain edit and fixing and resubmitting a returned booking; its save reads
    // the lists again.
    QCoro::Task<bool> form = BookingFormDialog::show(this, m_container, m_booking);
    const bool saved = co_await whileAlive(this, std::move(form));
    if (!saved) {
        co_return;
    }
    // A saved form closes the panel instead of redrawing it, and the true outcome tells the caller
    // to reload.
    m_changed = true;
    if (isShown()) {
        closeWith(true);
    }
}

QCoro::Task<> BookingDetailPanel::_refreshFromRealtime() {
    // Reports that arrive before the panel is visible or during a running re-read start no second
    // one.
    if (m_refreshing || !isShown()) {
        co_return;
    }
    m_refreshing = true;
    try {
        QCoro::Task<> refresh = _refresh();
        co_await whileAlive(this, std::move(refresh));
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        // A re-read the feed started may fail quietly: the next change or action reads again.
    }
    // Reached after an ordinary failure too; otherwise one failed read would shut out every later
    // report.
    m_refreshing = false;
}

}  // namespace zelmo
