/*
 * Turns bookings into table rows and table clicks into signals about bookings. Rows carry the
 * booking's id as their key, and clicks, activations and number menus go from that key through
 * m_bookingAt to the booking. Ticks are not changed here: a click only emits a request, and the
 * owner answers with setSelection, which rebuilds the rows. m_showsBookings tells whether rows or
 * a loading or error view are up, and keeps a selection change from drawing rows over the latter.
 */
#include "features/booking/presentation/booking_table.h"

#include "core/utils/formatters/fmt.h"
#include "features/booking/presentation/booking_table_delegate.h"
#include "features/softphone/presentation/phone_controls/table_phone_controls.h"
#include "shared/widgets/app_check_box.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_model.h"
#include "shared/widgets/material_icons.h"

#include "base/clock.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace zelmo {
namespace {

// Text for a booking without an agent, and the base text of the Delivery cell.
const QString kNone = QStringLiteral("--");

// The order here is shared with paintedColumns and row(), so a column added or moved has to change
// in all three. Supervisors get tick, reference, client, number, schedule, agent, delivery as 0 to
// 6; agents get reference to schedule as 0 to 3.
QList<DataColumn> columns(bool supervisor) {
    QList<DataColumn> list;
    if (supervisor) {
        list.append(DataColumn(QString()).fixedWidth(BookingTableDelegate::kTickBox + 2 * DataTableDelegate::kEdgeMargin - 4));
    }
    list.append({
        DataColumn(QStringLiteral("Reference"), CellKind::twoLine).fixedWidth(170),
        DataColumn(QStringLiteral("Client"), CellKind::twoLine).share(1),
        DataColumn(QStringLiteral("Number"), CellKind::phone).fixedWidth(180).withoutCallAction(),
        DataColumn(QStringLiteral("Schedule"), CellKind::twoLine).fixedWidth(190),
    });
    if (supervisor) {
        list.append({DataColumn(QStringLiteral("Agent")).fixedWidth(140), DataColumn(QStringLiteral("Delivery")).fixedWidth(110)});
    }
    return list;
}

// Tells the delegate where its columns are, with -1 for one this role does not have. The tick
// column moves the rest by one, so the number is column 3 for a supervisor and 2 for an agent.
BookingTableDelegate::Columns paintedColumns(bool supervisor) {
    BookingTableDelegate::Columns painted;
    const int shift = supervisor ? 1 : 0;
    painted.tick = supervisor ? 0 : -1;
    painted.reference = shift;
    painted.client = shift + 1;
    painted.number = shift + 2;
    painted.delivery = supervisor ? 6 : -1;
    return painted;
}

}  // namespace

BookingTable::BookingTable(state::ProviderContainer& container, routing::Router& router, bool supervisor, Clock& clock,
                           QWidget* parent)
    : QWidget(parent),
      m_supervisor(supervisor),
      m_clock(clock),
      m_table(new DataTable(columns(supervisor), this, &clock)),
      m_phone(new TablePhoneControls(container, router, this)) {
    // The icons are made once per delivery status and filed under its index, so row() can pick
    // them without building icons for each booking.
    for (const auto value : DeliveryStatus::all()) {
        const DeliveryStatus status(value);
        const auto at = std::size_t(status.index());
        m_mail[at] = MaterialIcons::icon(u"mail", status.color());
        m_sms[at] = MaterialIcons::icon(u"sms", status.color());
        m_state[at] = MaterialIcons::icon(status.icon(), status.color());
    }
    auto* delegate = new BookingTableDelegate(*m_table->model(), paintedColumns(supervisor), m_table);
    m_table->setDelegate(delegate);
    m_table->setMinimumTableWidth(supervisor ? kSupervisorMinimumWidth : kAgentMinimumWidth);
    QTableView* view = m_table->view();
    view->verticalHeader()->setDefaultSectionSize(kRowHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);

    connect(delegate, &BookingTableDelegate::tickToggled, this, [this](const QModelIndex& index) {
        const QString id = m_table->model()->row(index.row()).key;
        // Asks for the opposite of the present state and leaves m_selection alone until the owner
        // sends the new set.
        emit tickToggled(id, !m_selection.contains(id));
    });
    connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // The tick box and a number have actions of their own.
        const DataTableModel& model = *m_table->model();
        // An empty number cell has nothing to call, so a click there opens the booking like the
        // rest of the row.
        if (index.column() == tickColumn() ||
            (index.column() == numberColumn() && !model.cell(index).text.isEmpty())) {
            return;
        }
        open(model.row(index.row()).key);
    });
    connect(m_table, &DataTable::rowActivated, this, &BookingTable::open);
    connect(m_table, &DataTable::numberClicked, this, [this](const QString& key, const QString& number, const QPoint& at) {
        // The key may no longer be among the bookings held, in which case no menu opens.
        const auto found = m_bookingAt.constFind(key);
        if (found == m_bookingAt.constEnd()) {
            return;
        }
        PhoneNumberChipOptions options;
        options.compact = true;
        options.label = m_bookings[std::size_t(*found)].numberNote;
        m_phone->openMenu(number, options, at);
    });

    // A header section cannot hold a widget, so the box is a child of the header and is moved by
    // hand when a section is resized, the table scrolls sideways, or the header is resized or
    // shown.
    if (supervisor) {
        QHeaderView* heading = view->horizontalHeader();
        m_selectAll = new AppCheckBox(QString(), heading);
        m_selectAll->setToolTip(QStringLiteral("Select all"));
        m_selectAll->setAccessibleName(QStringLiteral("Select all"));
        m_selectAll->setFixedSize(AppCheckBox::kBox, AppCheckBox::kBox);
        // Uses clicked, which setChecked does not emit; otherwise showSelectAll updating the box
        // would be taken for the user ticking it.
        connect(m_selectAll, &QAbstractButton::clicked, this, &BookingTable::selectAllToggled);
        connect(heading, &QHeaderView::sectionResized, this, &BookingTable::placeSelectAll);
        connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &BookingTable::placeSelectAll);
        heading->installEventFilter(this);
        placeSelectAll();
    }
}

bool BookingTable::eventFilter(QObject* watched, QEvent* event) {
    if (m_selectAll && watched == m_table->view()->horizontalHeader() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        placeSelectAll();
    }
    // The event is only observed and goes on to the header as usual.
    return QWidget::eventFilter(watched, event);
}

// Needs m_selectAll, so it is called only where the box is known to exist.
void BookingTable::placeSelectAll() {
    QHeaderView* heading = m_table->view()->horizontalHeader();
    const int left = heading->sectionViewportPosition(0) + DataTableDelegate::kEdgeMargin;
    m_selectAll->move(left, (heading->height() - AppCheckBox::kBox) / 2);
    // The position turns negative as the first column scrolls out. A box 18 wide at -10 still
    // shows 8 pixels and stays; at -18 or less it is hidden.
    m_selectAll->setVisible(left + AppCheckBox::kBox > 0);
}

void BookingTable::setBookings(const std::vector<Booking>& bookings) {
    m_bookings = bookings;
    // The map holds positions in m_bookings, so it must be rebuilt whenever the list is replaced.
    // If an id occurred twice, the later position would win.
    m_bookingAt.clear();
    for (std::size_t n = 0; n < m_bookings.size(); ++n) {
        m_bookingAt.insert(m_bookings[n].id, qsizetype(n));
    }
    m_showsBookings = true;
    showRows();
}

void BookingTable::setSelection(const QSet<QString>& selection) {
    // Rebuilding the rows costs a pass over the whole list, and the owner sends the selection
    // after each list it presents, often unchanged.
    if (selection == m_selection) {
        return;
    }
    m_selection = selection;
    showRows();
}

void BookingTable::showRows() {
    // Comes before the early return, so the header box is brought up to date even when there are
    // no rows to show.
    showSelectAll();
    if (!m_showsBookings) {
        return;  // loading or failed: nothing to repaint
    }
    QList<DataRow> rows;
    rows.reserve(qsizetype(m_bookings.size()));
    for (const Booking& booking : m_bookings) {
        rows.append(row(booking));
    }
    m_table->setRows(std::move(rows));
}

void BookingTable::showSelectAll() {
    if (!m_selectAll) {
        return;
    }
    // Checked only if there are rows and all of them are ticked. With A and B listed, ticks on A,
    // B and an unlisted Z check it; a tick on A alone does not. An empty, loading or failed table
    // leaves it unchecked and disabled.
    bool all = m_showsBookings && !m_bookings.empty();
    for (const Booking& booking : m_bookings) {
        all = all && m_selection.contains(booking.id);
    }
    m_selectAll->setChecked(all);
    m_selectAll->setEnabled(m_showsBookings && !m_bookings.empty());
}

void BookingTable::showLoading() {
    // Cleared first, so a selection arriving during the load does not put the old rows back over
    // the placeholder.
    m_showsBookings = false;
    m_table->showLoading();
    showSelectAll();
}

void BookingTable::showError(const QString& message, std::function<void()> retry) {
    // As with loading, later selection changes must leave the message and its retry in place.
    m_showsBookings = false;
    m_table->showError(message, std::move(retry));
    showSelectAll();
}

void BookingTable::setEmptyState(const QIcon& icon, const QString& title, const QString& message,
                                 const std::optional<QString>& actionLabel, std::function<void()> onAction) {
    m_table->setEmptyState(icon, title, message, actionLabel, std::move(onAction));
}

// Emits nothing for an id that is not in the current list.
void BookingTable::open(const QString& bookingId) {
    const auto found = m_bookingAt.constFind(bookingId);
    if (found != m_bookingAt.constEnd()) {
        emit openRequested(m_bookings[std::size_t(*found)]);
    }
}

// Builds the cells in the order of columns(), with the same supervisor conditions; a missing cell
// would shift the ones after it.
DataRow BookingTable::row(const Booking& booking) const {
    QList<DataCell> cells;
    if (m_supervisor) {
        cells.append(DataCell(m_selection.contains(booking.id) ? BookingTableDelegate::kTicked : QString()));
    }
    QList<CellAction> pill;
    QColor pillColor;
    // A booking gets one pill at most, and returned comes first: one that is returned and also has
    // an edit requested shows only "Returned".
    if (booking.bookingStatus == BookingStatus::returned) {
        pill.append(CellAction{QString(), QIcon(), QStringLiteral("Returned")});
        pillColor = AppColors::warning();
    } else if (booking.editRequested) {
        pill.append(CellAction{QString(), QIcon(), QStringLiteral("Edit requested")});
        pillColor = AppColors::info();
    }
    cells.append({
        DataCell(booking.reference).withSecondary(booking.categoryName.value_or(QString())).withColor(booking.categoryColor),
        DataCell(booking.name).withSecondary(booking.email).withColor(pillColor).withActions(std::move(pill)),
        DataCell(booking.numberE164.value_or(booking.number)).withSecondary(booking.numberNote.value_or(QString())),
        DataCell(booking.scheduleLabel())
            .withSecondary(QStringLiteral("Submitted ") + Fmt::relative(booking.submittedAt, m_clock)),
    });
    if (m_supervisor) {
        cells.append(booking.agentName ? DataCell(*booking.agentName) : DataCell(kNone).withColor(AppColors::muted()));
        DataCell delivery(kNone);
        // Delivery icons are shown only for confirmed bookings; other stages keep the plain "--".
        // The icons come in pairs, a mail or SMS glyph with the label and then its state icon
        // without text, both in the status colour.
        if (booking.bookingStatus == BookingStatus::confirmed) {
            const auto email = std::size_t(booking.emailStatus.index());
            const auto sms = std::size_t(booking.smsStatus.index());
            delivery.withActions({
                CellAction{QString(), m_mail[email], QStringLiteral("Email: ") + booking.emailStatus.label()},
                CellAction{QString(), m_state[email], QString()},
                CellAction{QString(), m_sms[sms], QStringLiteral("SMS: ") + booking.smsStatus.label()},
                CellAction{QString(), m_state[sms], QString()},
            });
        }
        cells.append(std::move(delivery));
    }
    // The id is the row's key, which open() and the number menu look up again.
    return DataRow{booking.id, std::move(cells)};
}

}  // namespace zelmo
