/*
 * Turns a list of leads into painted table rows and turns clicks on them back into leads. setLeads
 * stores the list and showRows builds each row with the lead's id as its key; a click brings that
 * key back, leadWithId finds the lead, and the table then dials, opens a menu or emits a signal. A
 * change of the phone line rebuilds the rows from the stored list, but only while leads are being
 * shown. The column order is shared by columns(), row() and outcomeColumn(), and the three must
 * change together.
 */
#include "features/leads/presentation/lead_table.h"

#include "core/utils/formatters/fmt.h"
#include "features/leads/presentation/lead_table_delegate.h"
#include "features/leads/presentation/widgets/lead_extra_data.h"
#include "features/softphone/presentation/phone_controls/table_phone_controls.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_model.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_tool_tip.h"

#include <QMenu>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr std::string_view kSeparatorText = "  -  ";
const QString kSeparator = QString::fromLatin1(kSeparatorText.data(), qsizetype(kSeparatorText.size()));
const QString kNone = QStringLiteral("--");
const QString kCall = QString::fromLatin1(LeadTable::kCallAction);
const QString kBook = QString::fromLatin1(LeadTable::kBookAction);
const QString kNotes = QString::fromLatin1(LeadTable::kNotesAction);

// The order here must match the cells appended in row(). Status is column 4 for an agent (Name,
// Phone, Batch, Tries, Status) and 5 otherwise, since "Agent" then comes before "Tries";
// outcomeColumn() relies on this.
QList<DataColumn> columns(const LeadTable::Face& face) {
    QList<DataColumn> list{
        DataColumn(QStringLiteral("Name"), CellKind::twoLine).share(1),
        DataColumn(QStringLiteral("Phone"), CellKind::phone).fixedWidth(150).withoutCallAction(),
        DataColumn(QStringLiteral("Batch")).fixedWidth(100),
    };
    if (!face.agent) {
        list.append(DataColumn(QStringLiteral("Agent")).fixedWidth(115));
    }
    list.append({
        DataColumn(QStringLiteral("Tries")).fixedWidth(60),
        // An agent's picker adds a drop-down arrow to the pill and its alert.
        DataColumn(QStringLiteral("Status"), CellKind::pill).fixedWidth(face.agent ? 165 : 135).compactPills(),
        DataColumn(QStringLiteral("Actions"), CellKind::actions).fixedWidth(face.agent ? 120 : 90),
    });
    return list;
}

// The company, then the first two extra columns of the sheet, as far as they are there.
QString detailLine(const Lead& lead) {
    // Given as a string view of the same text as kSeparator, so the extra columns are joined to
    // each other as they are to the company.
    const QString extra = LeadExtraData::joined(lead.extraData, 2, kSeparatorText);
    if (!lead.contactCompany || lead.contactCompany->isEmpty()) {
        return extra;
    }
    return extra.isEmpty() ? *lead.contactCompany : *lead.contactCompany + kSeparator + extra;
}

// Either sign is enough: the flag on the contact, or this lead's own outcome.
bool isDnc(const Lead& lead) { return lead.contactIsDnc || lead.callStatus == LeadCallStatus::dnc; }

// An empty text counts as missing, so the cell shows "--" rather than a blank.
QString orNone(const std::optional<QString>& text) { return text && !text->isEmpty() ? *text : kNone; }

}  // namespace

LeadTable::LeadTable(state::ProviderContainer& container, routing::Router& router, Face face, Clock& clock,
                     QWidget* parent)
    : QWidget(parent),
      m_face(face),
      m_clock(clock),
      m_table(new DataTable(columns(face), this, &clock)),
      m_phone(new TablePhoneControls(container, router, this)),
      m_book(MaterialIcons::icon(u"event_available", AppColors::muted())),
      m_booked(MaterialIcons::icon(u"event_available", AppColors::success())),
      m_addNote(MaterialIcons::icon(u"note_add", AppColors::muted())),
      m_notes(MaterialIcons::icon(u"sticky_note_2", AppColors::brand())),
      m_due(MaterialIcons::icon(u"error_outline", AppColors::warning())) {
    // Filled in the order of all() but looked up by index(), so the two orders must agree or rows
    // would show another outcome's pill.
    for (const auto value : LeadCallStatus::all()) {
        const LeadCallStatus status(value);
        m_outcomes.push_back(Outcome{MaterialIcons::icon(status.icon(), status.color()), status.label(), status.color()});
    }
    // The delegate reads cells from the table's own model, so the table must exist first; m_table
    // is also its parent and deletes it.
    auto* delegate = new LeadTableDelegate(*m_table->model(), outcomeColumn(), face.agent, m_table);
    m_table->setDelegate(delegate);
    m_table->setMinimumTableWidth(kMinimumWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);

    // The click arrives as a model index; the row's key, which is the lead's id, is what the menu
    // works from.
    connect(delegate, &LeadTableDelegate::outcomeClicked, this, [this](const QModelIndex& index, const QPoint& below) {
        openOutcomeMenu(m_table->model()->row(index.row()).key, below);
    });
    connect(m_table, &DataTable::actionTriggered, this, &LeadTable::act);
    // The lead is looked up again because the signal carries only the key and the number, while
    // the menu also needs the do-not-call and SMS opt-out state.
    connect(m_table, &DataTable::numberClicked, this, [this](const QString& key, const QString&, const QPoint& at) {
        const Lead* lead = leadWithId(key);
        if (!lead) {
            return;
        }
        PhoneNumberChipOptions options;
        options.compact = true;
        options.isDnc = isDnc(*lead);
        options.smsOptedOut = lead->contactSmsOptedOut;
        m_phone->openMenu(lead->contactPhone, options, at);
    });
    // Call buttons are made by m_phone while the rows are built, so a changed line needs the rows
    // built again.
    connect(m_phone, &TablePhoneControls::lineChanged, this, &LeadTable::showRows);
}

void LeadTable::setLeads(const std::vector<Lead>& leads) {
    m_leads = leads;
    // Positions kept from the former list would point at other leads, or past the end of a shorter
    // one.
    m_leadAt.clear();  // made again when a row is first acted on
    m_showsLeads = true;
    showRows();
}

void LeadTable::showRows() {
    if (!m_showsLeads) {
        return;  // loading or failed: nothing to repaint
    }
    QList<DataRow> rows;
    rows.reserve(qsizetype(m_leads.size()));
    // Read once, so that every row is judged due or not against the same moment.
    const QDateTime now = m_clock.now();
    for (const Lead& lead : m_leads) {
        rows.append(row(lead, now));
    }
    m_table->setRows(std::move(rows));
}

void LeadTable::showLoading() {
    // The stored leads are kept, but the flag stops a change of the phone line from putting their
    // rows back over the loading state.
    m_showsLeads = false;
    m_table->showLoading();
}

void LeadTable::showError(const QString& message, std::function<void()> retry) {
    m_showsLeads = false;
    m_table->showError(message, std::move(retry));
}

// Unlike showError, this leaves m_showsLeads as it was, so leads already listed are still rebuilt
// when the phone line changes.
void LeadTable::showReloadFailure(std::exception_ptr failure, std::function<void()> retry) {
    m_table->showReloadFailure(std::move(failure), std::move(retry));
}

void LeadTable::setEmptyState(const QIcon& icon, const QString& title, const QString& message,
                              const std::optional<QString>& actionLabel, std::function<void()> onAction) {
    m_table->setEmptyState(icon, title, message, actionLabel, std::move(onAction));
}

// Makes one row, with the cells in the order of columns(). It reads the clock only for relative
// times; whether a callback is due depends on `now`.
DataRow LeadTable::row(const Lead& lead, const QDateTime& now) const {
    const QString name = lead.displayName();
    const bool blocked = isDnc(lead);
    // Built in place: the table asks for thousands of these at once.
    QList<DataCell> cells;
    cells.reserve(7);
    cells.append(DataCell(name).withSecondary(detailLine(lead)));
    cells.append(DataCell(lead.contactPhone.value_or(QString())).markBlocked(blocked));
    cells.append(DataCell(orNone(lead.batchName)).withToolTip(plainToolTip(lead.batchName.value_or(QString()))));
    // Must follow the same test as in columns(), or the cells after it would sit under the wrong
    // headings.
    if (!m_face.agent) {
        cells.append(lead.agentName ? DataCell(*lead.agentName) : DataCell(QStringLiteral("Unassigned")).withColor(AppColors::muted()));
    }
    QList<CellAction> marks;
    // The mark goes into the Status cell's actions, where LeadTableDelegate paints it after the
    // pill and shows this text as its tool tip.
    if (lead.isCallbackDue(now)) {
        marks.append(CellAction{QString(), m_due, QStringLiteral("Callback was due ") + Fmt::relative(lead.callbackAt, m_clock)});
    }
    QList<CellAction> actions;
    actions.reserve(3);
    actions.append(m_phone->callAction(kCall, lead.contactDialable, blocked, QStringLiteral("Call ") + name));
    // Both flags are needed: a table that is not an agent's has no booking button even when
    // booking is set.
    if (m_face.agent && m_face.booking) {
        const bool booked = lead.callStatus == LeadCallStatus::booked;
        actions.append(CellAction{kBook, booked ? m_booked : m_book,
                                  booked ? QStringLiteral("Already booked") : QStringLiteral("Convert to Booking"), !blocked});
    }
    // Notes that are present but empty count as none, so the button offers to add one.
    const bool hasNotes = lead.notes && !lead.notes->isEmpty();
    actions.append(CellAction{kNotes, hasNotes ? m_notes : m_addNote,
                              hasNotes ? QStringLiteral("Notes") : QStringLiteral("Add a note")});
    const Outcome& outcome = m_outcomes[std::size_t(lead.callStatus.index())];
    cells.append(DataCell(lead.attemptCount == 0 ? kNone : QString::number(lead.attemptCount)));
    cells.append(DataCell(outcome.label).withColor(outcome.color).withIcon(outcome.icon).withActions(std::move(marks)));
    cells.append(DataCell().withActions(std::move(actions)));
    // The id becomes the row's key, which comes back with each click and is passed to leadWithId.
    return DataRow{lead.id, std::move(cells)};
}

// The first look-up after setLeads fills the hash in one pass and later ones use it. If two leads
// had the same id, the later would be found. The pointer is into m_leads, so it must not be kept
// beyond the next setLeads.
const Lead* LeadTable::leadWithId(const QString& id) const {
    if (m_leadAt.isEmpty()) {
        m_leadAt.reserve(qsizetype(m_leads.size()));
        for (std::size_t n = 0; n < m_leads.size(); ++n) {
            m_leadAt.insert(m_leads[n].id, qsizetype(n));
        }
    }
    const auto found = m_leadAt.constFind(id);
    return found == m_leadAt.constEnd() ? nullptr : &m_leads[std::size_t(*found)];
}

void LeadTable::act(const QString& leadId, const QString& action) {
    const Lead* found = leadWithId(leadId);
    if (!found) {
        return;
    }
    // A copy, because a slot connected to the signals below may call setLeads, which would leave
    // the pointer dangling. An action with another name does nothing.
    const Lead lead = *found;
    if (action == QLatin1String(kCallAction)) {
        m_phone->call(lead.contactPhone);
    } else if (action == QLatin1String(kBookAction)) {
        emit convertRequested(lead);
    } else if (action == QLatin1String(kNotesAction)) {
        emit notesRequested(lead);
    }
}

// Does nothing for an id that is no longer listed, or on a table that is not an agent's.
void LeadTable::openOutcomeMenu(const QString& leadId, const QPoint& globalPos) {
    const Lead* found = leadWithId(leadId);
    if (!m_face.agent || !found) {
        return;
    }
    // Copied into each menu item: popup() returns at once, so the list may be replaced while the
    // menu is still open. The signal then carries the lead as it was when the menu opened.
    const Lead lead = *found;
    auto* menu = new QMenu(this);
    // Nothing else deletes the menu before the table goes, so without this each opening would
    // leave one behind.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setToolTipsVisible(false);
    for (const auto value : LeadCallStatus::all()) {
        const LeadCallStatus status(value);
        QAction* item = menu->addAction(m_outcomes[std::size_t(status.index())].icon, status.label());
        connect(item, &QAction::triggered, this, [this, lead, status] { emit outcomeChosen(lead, status); });
    }
    menu->popup(globalPos);
}

}  // namespace zelmo
