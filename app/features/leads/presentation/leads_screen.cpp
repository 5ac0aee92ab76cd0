/*
 * Draws the leads page in three slots (header, figures, card) and keeps them current through four
 * container subscriptions. The user's role, the booking opener and the window width are condensed
 * into a Face, and showView rebuilds the header and card only when that Face changes. Lists of
 * leads go through present, which keeps a copy, fills the table and redraws the figures; the
 * batches only supply a count for those figures. The user's actions are coroutines that wait for a
 * dialog or form through whileAlive. Where one invalidates a provider, the new data comes back
 * through the subscriptions instead of being patched into the table.
 */
#include "features/leads/presentation/leads_screen.h"

#include "core/notifications/action_reporter.h"
#include "core/notifications/app_toast.h"
#include "core/utils/async/dialog_answer.h"
#include "core/utils/async/while_alive.h"
#include "features/auth/application/signed_in_user.h"
#include "features/auth/application/signed_in_user_watch.h"
#include "features/leads/application/lead_batches_provider.h"
#include "features/leads/application/lead_update.h"
#include "features/leads/presentation/lead_figures.h"
#include "features/leads/presentation/lead_filter_bar.h"
#include "features/leads/presentation/lead_import_dialog.h"
#include "features/leads/presentation/lead_notes_dialog.h"
#include "features/leads/presentation/lead_table.h"
#include "features/leads/application/leads_screen_providers.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/breakpoints.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/shell/confirm_dialog.h"
#include "shared/widgets/stat_card_row.h"
#include "shared/widgets/table_skeleton.h"
#include "shared/widgets/table_states.h"
#include "shared/widgets/time_picker_dialog.h"
#include "shared/widgets/widget_slot.h"
#include "shared/widgets/window_width_watcher.h"

#include "state/provider_container.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kFigureSkeletonRows = 2;
constexpr int kFigureSkeletonColumns = 4;

}  // namespace

LeadsScreen::LeadsScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_router(router),
      m_clock(*container.read(uiClockProvider)),
      m_headerSlot(new QWidget),
      m_figuresSlot(new QWidget),
      m_cardSlot(new QWidget) {
    // Reads the filters afresh on each call, in the order of LeadsQuery: batch, outcome, search,
    // callbacks only.
    m_shownLeads = ShownResult<std::vector<Lead>, LeadsQuery>([&container] {
        return LeadsQuery(container.read(detail::batchFilterProvider), container.read(detail::statusFilterProvider),
                          container.read(detail::searchProvider), container.read(detail::callbacksOnlyProvider));
    });
    WidgetSlot::layoutOf(m_headerSlot);
    WidgetSlot::layoutOf(m_figuresSlot);
    WidgetSlot::layoutOf(m_cardSlot);
    m_cardSlot->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_body = new PageBody({m_headerSlot, m_figuresSlot, m_cardSlot}, false, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);
    // Made after m_body, which showView touches. Until this assignment m_width is null, so face()
    // checks it before asking for the width.
    m_width = new WindowWidthWatcher(this, [this](int) { showView(); });

    m_openerSubscription = container.listen(
        bookingFormOpenerProvider,
        [this](const BookingFormOpener& opener) {
            m_opener = opener;
            showView();
        },
        true);
    m_profileSubscription = SignedInUserWatch::listen(
        container,
        [this] {
            // Both records are dropped together, because leads and batches each decide on their
            // own whether a result needs drawing.
            m_shownLeads.forget();
            m_shownBatches.forget();
        },
        [this](const std::optional<SignedInUser>& user) {
            m_user = user;
            showView();
        });
    m_batchesSubscription = container.listen(
        leadBatchesProvider,
        [this](const state::AsyncValue<std::vector<LeadBatch>>& batches) {
            // Reloads that change no batch keep the figures as they are.
            if (!m_shownBatches.needsDrawing(batches)) {
                return;
            }
            // The count is 0 while the batches load or when they failed.
            const std::optional<std::vector<LeadBatch>> list = batches.valueOrNull();
            m_batchCount = list ? int(list->size()) : 0;
            // The count appears nowhere but in the figures, so the header and card are left alone.
            showFigures();
        },
        true);
    m_leadsSubscription = container.listen(
        detail::leadsProvider,
        [this](const state::AsyncValue<std::vector<Lead>>& leads) {
            // Reloads that change no lead keep the rows (scroll, selection, an open menu) and the figures.
            if (m_shownLeads.needsDrawing(leads)) {
                present(leads);
                // Only a list read under other filters is scrolled to its top, and only after
                // present has put its rows in. A reload under the same filters does not move the
                // view here.
                if (m_table && m_shownLeads.drewAnotherQuery()) {
                    m_table->table()->showFirstRows();
                }
            }
            // Outside the check above on purpose: a reload can fail while the drawn rows stay the
            // same, and the table still has to hear of it. m_table is null until showView has
            // built the first card.
            if (m_table) {
                m_table->showReloadFailure(m_shownLeads.reloadFailure(), [this] { reload(); });
            }
        },
        true);
}

// Condenses everything that decides the page's layout into one comparable value. A role that is
// neither agent nor supervisor leaves both flags false, just as having no user does. An admin with
// an opener on a wide window gives supervisor and booking true, agent and phone false.
LeadsScreen::Face LeadsScreen::face() const {
    Face face;
    if (m_user) {
        const AppRole role = m_user->role;
        face.agent = role == AppRole::agent;
        face.supervisor = role == AppRole::admin || role == AppRole::superAdmin;
    }
    face.booking = static_cast<bool>(m_opener);
    face.phone = m_width && Breakpoints::isPhone(m_width->windowWidth());
    return face;
}

// Visibility is set before the faces are compared, because a user with neither an agent's nor a
// supervisor's role can have the same face as nobody signed in, and the early return would then
// miss the change.
void LeadsScreen::showView() {
    // Nobody signed in: an empty page.
    m_body->setVisible(m_user.has_value());
    const Face now = face();
    // A rebuild makes a new table and loses the old one's state, so a resize matters only when it
    // crosses the phone width. m_shownFace starts empty, so the first call builds the page even
    // for a default face.
    if (m_shownFace == now) {
        return;
    }
    m_shownFace = now;
    showHeader();
    showCard();
    // The new table has no rows yet, so the last leads are presented again. Before the
    // subscription is active there is nothing but the initial loading value, and the first leads
    // callback does the presenting.
    if (m_leadsSubscription.isActive()) {
        present(m_leads);
    }
}

void LeadsScreen::showHeader() {
    const Face shown = face();
    QList<QWidget*> actions;
    if (shown.supervisor) {
        auto* add = PageHeader::actionButton(MaterialIcons::icon(u"upload_file", palette().color(QPalette::HighlightedText)),
                                             QStringLiteral("Add Leads"), false);
        connect(add, &QPushButton::clicked, this, [this] { addLeads(); });
        actions.append(add);
    }
    if (shown.booking) {
        auto* book = PageHeader::actionButton(MaterialIcons::icon(u"event_available", AppColors::brand()),
                                              QStringLiteral("New Booking"), true);
        connect(book, &QPushButton::clicked, this, [this] { newBooking(); });
        actions.append(book);
    }
    auto* refresh = PageHeader::actionButton(MaterialIcons::icon(u"refresh", AppColors::brand()),
                                             QStringLiteral("Refresh"), true);
    // This button reads the batches again too, while the retry offered in the table reads only the
    // leads.
    connect(refresh, &QPushButton::clicked, this, [this] { reload(true); });
    actions.append(refresh);
    auto* header = shown.agent
                       ? new PageHeader(QStringLiteral("My Leads"),
                                        QStringLiteral("Work your list -- call, text, and convert the good ones"), actions)
                       : new PageHeader(QStringLiteral("Leads"),
                                        QStringLiteral("Upload lead lists and track how they are being consumed"), actions);
    // replace takes the old header as well as the new one, so m_header may change only after the
    // call.
    WidgetSlot::replace(m_headerSlot, m_header, header);
    m_header = header;
}

// Makes a new table and filter bar on each call, so pointers taken earlier from table() or
// filterBar() no longer lead to the shown ones. The table comes without leads; showView presents
// them afterwards.
void LeadsScreen::showCard() {
    const Face shown = face();
    m_table = new LeadTable(m_container, m_router, LeadTable::Face{shown.agent, shown.booking}, m_clock);
    const QIcon filter = MaterialIcons::icon(u"filter_alt", AppColors::brand());
    if (shown.agent) {
        m_table->setEmptyState(filter, QStringLiteral("No leads assigned yet"),
                               QStringLiteral("A supervisor assigns lead batches to you. They will appear here as soon as they do."));
    } else if (shown.supervisor) {
        // Only supervisors get a button in the empty state. The last branch has the same words
        // without it, for a role that cannot import from here.
        m_table->setEmptyState(filter, QStringLiteral("No leads yet"), QStringLiteral("Upload a lead list to get started."),
                               QStringLiteral("Add Leads"), [this] { addLeads(); });
    } else {
        m_table->setEmptyState(filter, QStringLiteral("No leads yet"), QStringLiteral("Upload a lead list to get started."));
    }
    // The connections belong to one table object, so each new table needs its own.
    connectTable();
    m_filters = new LeadFilterBar(m_container);
    const QString title = shown.agent ? QStringLiteral("My assigned leads") : QStringLiteral("All leads");
    SectionCard* card = nullptr;
    if (shown.phone) {
        // Too narrow for a header row: the filters wrap above the table.
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* filters = new QWidget;
        auto* filtersRow = new QVBoxLayout(filters);
        filtersRow->setContentsMargins(16, 12, 16, 12);
        filtersRow->addWidget(m_filters);
        column->addWidget(filters);
        // The stretch of 1 gives the table the height that the filters leave.
        column->addWidget(m_table, 1);
        card = new SectionCard(content, QMargins(0, 0, 0, 0), title, {}, true);
    } else {
        card = new SectionCard(m_table, QMargins(0, 0, 0, 0), title, {m_filters}, true);
    }
    WidgetSlot::replace(m_cardSlot, m_card, card);
    m_card = card;
}

// The signals hand over references, but the coroutines take their Lead by value: they are
// suspended while a dialog is open, and a reload may replace the table's leads in the meantime.
void LeadsScreen::connectTable() {
    connect(m_table, &LeadTable::outcomeChosen, this,
            [this](const Lead& lead, const LeadCallStatus& status) { _setStatus(lead, status); });
    connect(m_table, &LeadTable::convertRequested, this, [this](const Lead& lead) { _convert(lead); });
    connect(m_table, &LeadTable::notesRequested, this, [this](const Lead& lead) { _editNotes(lead); });
}

// The copy in m_leads is stored first because showFigures reads it, and showView uses it to fill a
// rebuilt table.
void LeadsScreen::present(const state::AsyncValue<std::vector<Lead>>& leads) {
    m_leads = leads;
    if (m_table) {
        TableStates::show(
            *m_table, leads, [this](const std::vector<Lead>& list) { m_table->setLeads(list); }, [this] { reload(); });
    }
    showFigures();
}

void LeadsScreen::showFigures() {
    QWidget* figures = m_leads.when(
        [this](const std::vector<Lead>& list) -> QWidget* {
            // Counted against the clock's time at this drawing. The batch count goes only into the
            // supervisor's cards, so an agent's progress does not depend on it.
            const LeadFigures counted = LeadFigures::of(list, m_clock.now());
            return face().agent ? counted.agentProgress() : counted.supervisorStats(m_batchCount);
        },
        [](std::exception_ptr) -> QWidget* { return nullptr; },
        [this]() -> QWidget* { return new TableSkeleton(kFigureSkeletonRows, kFigureSkeletonColumns, nullptr, &m_clock); });
    WidgetSlot::replace(m_figuresSlot, m_figures, figures);
    m_figures = figures;
    // After a failure there are no figures, so the slot is emptied and hidden.
    m_figuresSlot->setVisible(figures != nullptr);
}

void LeadsScreen::reload(bool withBatches) {
    // Invalidating returns no data here; the new result arrives in the subscription's callback.
    m_container.invalidate(detail::leadsProvider);
    if (withBatches) {
        m_container.invalidate(leadBatchesProvider);
    }
}

QCoro::Task<> LeadsScreen::addLeads() {
    state::ProviderContainer& container = m_container;
    QCoro::Task<std::optional<bool>> dialog = LeadImportDialog::show(this, container);
    const std::optional<bool> imported = co_await whileAlive(this, std::move(dialog));
    // A dialog closed without an answer counts as false, so nothing is read again.
    if (imported.value_or(false)) {
        container.invalidate(detail::leadsProvider);
        // The number of batches is part of the supervisor's figures, so they are read again along
        // with the leads.
        container.invalidate(leadBatchesProvider);
    }
}

QCoro::Task<> LeadsScreen::newBooking() {
    if (!m_opener) {
        co_return;
    }
    state::ProviderContainer& container = m_container;
    // The copy lives in the coroutine's frame, so the form keeps its opener even if the
    // subscription assigns another to m_opener while the form is open.
    const BookingFormOpener opener = m_opener;
    QCoro::Task<bool> form = opener(this, std::nullopt);
    const bool saved = co_await whileAlive(this, std::move(form));
    if (saved) {
        container.invalidate(detail::leadsProvider);
    }
}

// A callback first asks for a date and a time, and Do Not Call for a confirmation; other outcomes
// are sent at once. Cancelling any of these steps returns before the job starts, so the lead stays
// as it was.
QCoro::Task<> LeadsScreen::_setStatus(Lead lead, LeadCallStatus status) {
    LeadRepository::LeadChanges changes;
    changes.callStatus = status;
    if (status == LeadCallStatus::callback) {
        // Taken once, so the date limits and both suggestions start from the same moment. On 10
        // March at 14:25 the date picker gets 11 March as its suggestion and 10 March to 365 days
        // later as its range.
        const QDateTime now = m_clock.now().toLocalTime();
        QCoro::Task<std::optional<QDate>> datePick = DatePickerDialog::pick(
            this, QStringLiteral("Callback date"), now.addSecs(24 * 3600).date(), now.date(), now.addDays(365).date());
        const std::optional<QDate> date = co_await whileAlive(this, std::move(datePick));
        if (!date) {
            co_return;
        }
        // Only the time of day is used, cut to the minute: 14:25:37 suggests 15:25, and 23:40
        // suggests 00:40 without moving the date already chosen.
        const QTime inAnHour = now.addSecs(3600).time();
        QCoro::Task<std::optional<QTime>> timePick =
            TimePickerDialog::pick(this, QStringLiteral("Callback time"), QTime(inAnHour.hour(), inAnHour.minute()));
        const std::optional<QTime> time = co_await whileAlive(this, std::move(timePick));
        if (!time) {
            co_return;
        }
        // Put together in local time, the default of QDateTime, to match the local time the
        // pickers started from.
        changes.callbackAt = QDateTime(*date, QTime(time->hour(), time->minute()));
    }
    if (status == LeadCallStatus::dnc) {
        QCoro::Task<bool> asking = ConfirmDialog::confirm(
            QStringLiteral("Mark Do Not Call?"),
            lead.displayName() + QStringLiteral(" will be added to the Do Not Call list. Calls and messages to them will "
                                                "be refused by the server, not just hidden here."),
            QStringLiteral("Mark DNC"), this);
        const bool confirmed = co_await whileAlive(this, std::move(asking));
        if (!confirmed) {
            co_return;
        }
    }
    try {
        const auto job = startSessionJob<LeadUpdate>(m_container, ActionReporter(this), lead.id, std::move(changes));
        co_await whileAlive(this, job->result());
    } catch (const OwnerGone&) {
        // The page went away during the wait, so there is nothing left to show a toast on. This
        // handler must stand before the general one, which uses the page.
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
    }
}

// Leaves the lead's outcome alone: it hands the lead's details to the booking form, and the toast
// says that the lead is marked booked on confirmation.
QCoro::Task<> LeadsScreen::_convert(Lead lead) {
    if (!m_opener) {
        co_return;
    }
    const BookingFormOpener opener = m_opener;
    BookingPrefill prefill;
    prefill.leadId = lead.id;
    prefill.contactId = lead.contactId;
    prefill.name = lead.contactName;
    prefill.number = lead.contactPhone;
    prefill.email = lead.contactEmail;
    prefill.categoryId = lead.categoryId;
    prefill.leadsSource = lead.batchName;
    // The form's save reads the leads again once the booking is in, whether or not the page is still there;
    // a page still there shows them as they are now whichever form it was given.
    QCoro::Task<bool> form = opener(this, std::optional<BookingPrefill>(std::move(prefill)));
    const bool saved = co_await whileAlive(this, std::move(form));
    if (saved) {
        m_container.invalidate(detail::leadsProvider);
        AppToast::success(this, QStringLiteral("Booking submitted. The lead is marked booked once it is confirmed."));
    }
}

QCoro::Task<> LeadsScreen::_editNotes(Lead lead) {
    state::ProviderContainer& container = m_container;
    // The dialog is a child of the page and can be deleted with it; the QPointer then turns null
    // instead of dangling.
    QPointer<LeadNotesDialog> dialog = new LeadNotesDialog(lead, m_clock, this);
    // The save runs inside the dialog, so a failure keeps it open with everything typed; the leads are read
    // again after it even when the page (and the dialog with it) is gone by then.
    dialog->setSubmit([id = lead.id, notes = dialog.data(), &container] {
        LeadRepository::LeadChanges changes;
        changes.notes = notes->text();
        return startSessionJob<LeadUpdate>(container, ActionReporter(notes), id, std::move(changes))->result();
    });
    QCoro::Task<bool> asking = deletedAfter(dialog, dialog->ask());
    // No catch for a failed save is needed here, since the dialog deals with it and stays open.
    const bool saved = co_await whileAlive(this, std::move(asking));
    if (saved) {
        AppToast::success(this, QStringLiteral("Notes saved."));
    }
}

}  // namespace zelmo
