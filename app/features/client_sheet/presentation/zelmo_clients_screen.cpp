/*
 * Builds the page from a header with the day search, a line for failed reloads and one slot whose
 * content is swapped. The years provider drives that slot: a result that needs drawing is kept in
 * m_years, and showContent() turns it into a skeleton, an error, an empty state or the sheet. The
 * sheet has a slot of its own that follows the selected day. Search text and selected day live in
 * providers rather than here, so the grid reads them from the container and is not handed them.
 */
#include "features/client_sheet/presentation/zelmo_clients_screen.h"

#include "core/errors/app_failure.h"
#include "core/theme/style_role.h"
#include "core/utils/async/dialog_answer.h"
#include "core/utils/async/dialog_end.h"
#include "core/utils/async/while_alive.h"
#include "features/auth/application/signed_in_user.h"
#include "features/client_sheet/application/zelmo_day_selection.h"
#include "features/client_sheet/application/zelmo_selection_providers.h"
#include "features/client_sheet/application/zelmo_sheet_providers.h"
#include "features/client_sheet/presentation/zelmo_grid.h"
#include "features/client_sheet/presentation/zelmo_row_detail.h"
#include "features/client_sheet/presentation/zelmo_sheet_actions.h"
#include "features/client_sheet/presentation/zelmo_sheet_day_list.h"
#include "features/client_sheet/presentation/zelmo_sheet_month_band.h"
#include "features/client_sheet/presentation/zelmo_sheet_search_dialog.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/reload_failure_line.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/table_skeleton.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/widget_slot.h"

#include "state/provider_container.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kSearchWidth = 260;
constexpr int kSkeletonRows = 8;
constexpr int kSkeletonColumns = 5;

}  // namespace

ZelmoClientsScreen::ZelmoClientsScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_router(router),
      m_daySearch(nullptr),
      m_find(new QPushButton),
      m_failureLine(new ReloadFailureLine),
      m_slot(new QWidget) {
    auto* searchField = new TextField(TextField::Options{
        .label = std::nullopt,
        .hint = QStringLiteral("Search this day"),
        .leadingIcon = MaterialIcons::icon(u"search", AppColors::muted()),
        .hidden = false,
        .check = {}});
    searchField->setFixedWidth(kSearchWidth);
    m_daySearch = searchField->input();
    m_daySearch->setText(container.read(zelmoSearchProvider));
    // textEdited fires for the user's typing only, so filling the field from the provider above
    // does not write the same text back.
    connect(m_daySearch, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_container.notifier(zelmoSearchProvider).set(text); });
    m_find->setText(QStringLiteral("Find across all days"));
    m_find->setIcon(MaterialIcons::icon(u"search", AppColors::brand()));
    StyleRoles::apply(m_find, StyleRole::Outlined);
    connect(m_find, &QPushButton::clicked, this, [this] { _globalSearch(); });
    auto* header = new PageHeader(QStringLiteral("Zelmo Clients"), QStringLiteral("The master sheet, by year, month and day"),
                                  {searchField, m_find});

    WidgetSlot::layoutOf(m_slot);
    auto* body = new PageBody({header, m_failureLine, m_slot}, false, this);
    // The slot takes the height that the header and the failure line leave over; if the body's
    // column has another kind of layout, the stretch is skipped.
    if (auto* column = qobject_cast<QVBoxLayout*>(body->column()->layout())) {
        column->setStretchFactor(m_slot, 1);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body);

    // Subscribed once the layout stands, because the callback fills m_slot and updates the failure
    // line.
    m_yearsSubscription = container.listen(
        zelmoYearsProvider,
        [this](const state::AsyncValue<std::vector<ZelmoYear>>& years) {
            // Reloads that change no year keep the sheet as it is: its scroll position and open edits; so
            // does one that failed, under the failure line.
            if (m_shownYears.needsDrawing(years)) {
                // Kept in a member because showContent() also runs for a change of user, when no
                // years are passed in.
                m_years = years;
                showContent();
            }
            // Outside the condition on purpose: a failed reload that leaves the sheet standing
            // must still reach the line, and so must the result that follows it.
            m_failureLine->follow(m_shownYears.reloadFailure(), [this] { m_container.invalidate(zelmoYearsProvider); });
        },
        true);
    // Who may add years, months and days follows the signed-in user and their role, not their presence.
    m_profileSubscription =
        container.listen(signedInUserProvider, [this](const std::optional<SignedInUser>&) { showContent(); });
}

// Rebuilds the whole content from m_years. The pointers to the sheet's parts are cleared first,
// since those widgets go with the old content; only sheet() sets them again, so they stay null for
// the skeleton, the error and the empty state.
void ZelmoClientsScreen::showContent() {
    Clock* clock = m_container.read(uiClockProvider);
    m_band = nullptr;
    m_dayList = nullptr;
    m_daySlot = nullptr;
    m_dayContent = nullptr;
    // Ended before the old sheet is replaced, so that showDay() cannot run for a slot that is no
    // longer there.
    m_daySubscription = {};
    QWidget* content = m_years.when(
        [this](const std::vector<ZelmoYear>& years) -> QWidget* {
            if (!years.empty()) {
                return sheet(years);
            }
            // The year is taken in local time: 31 December 2025, 23:30 UTC is already 2026 at
            // UTC+1, and the button reads "Add 2026". The lambda keeps this number, so a press
            // after New Year still creates the year on the label.
            const int year = m_container.read(uiClockProvider)->now().toLocalTime().date().year();
            return new EmptyState(MaterialIcons::icon(u"calendar_today", AppColors::brand()),
                                  QStringLiteral("No years yet"),
                                  QStringLiteral("The sheet is organised by year, month and day. Start with a year."),
                                  QStringLiteral("Add ") + QString::number(year),
                                  [this, year] { ZelmoSheetActions::createYear(this, m_container, year); });
        },
        [this](std::exception_ptr error) -> QWidget* {
            return EmptyState::error(AppFailure::from(error).message(),
                                     [this] { m_container.invalidate(zelmoYearsProvider); });
        },
        [clock]() -> QWidget* { return new TableSkeleton(kSkeletonRows, kSkeletonColumns, nullptr, clock); });
    // m_content must still name the old widget here, as replace() takes both the old and the new
    // one; it moves on only afterwards.
    WidgetSlot::replace(m_slot, m_content, content);
    m_content = content;
}

QWidget* ZelmoClientsScreen::sheet(const std::vector<ZelmoYear>& years) {
    auto* sheet = new QWidget;
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_band = new ZelmoSheetMonthBand(m_container, years);
    column->addWidget(m_band);
    auto* line = new QHBoxLayout;
    line->setSpacing(16);
    m_dayList = new ZelmoSheetDayList(m_container);
    line->addWidget(m_dayList);
    m_daySlot = new QWidget;
    WidgetSlot::layoutOf(m_daySlot);
    line->addWidget(m_daySlot, 1);
    column->addLayout(line, 1);
    // Comes last because showDay() puts its widget into m_daySlot, which must exist and have its
    // layout by then.
    m_daySubscription = m_container.listen(selectedDayProvider, [this](const std::optional<QString>&) { showDay(); }, true);
    return sheet;
}

// Makes a new grid for each change of the selected day, so scroll position and loading state never
// pass from one day to the next. The grid gets no day argument; it reads the selected day from the
// container itself.
void ZelmoClientsScreen::showDay() {
    QWidget* content = nullptr;
    if (m_container.read(selectedDayProvider)) {
        content = new SectionCard(new ZelmoGrid(m_container, m_router), QMargins(0, 0, 0, 0), std::nullopt, {}, true);
    } else {
        auto* empty = new EmptyState(MaterialIcons::icon(u"inbox", AppColors::brand()), QStringLiteral("Pick a day"),
                                     QStringLiteral("Choose a day on the left to open its rows."));
        content = new SectionCard(empty, QMargins(0, 0, 0, 0), std::nullopt, {}, true);
    }
    WidgetSlot::replace(m_daySlot, m_dayContent, content);
    m_dayContent = content;
}

// The dialog's outcome is judged by whether a row was found, not by its result code: opening a row
// also ends it through reject(). Closing it without opening a row leaves found empty, and nothing
// more happens.
QCoro::Task<> ZelmoClientsScreen::_globalSearch() {
    QPointer<ZelmoSheetSearchDialog> dialog = new ZelmoSheetSearchDialog(m_container, this);
    std::optional<ZelmoRow> found;
    connect(dialog, &ZelmoSheetSearchDialog::rowOpened, this, [dialog, &found](const ZelmoRow& row) {
        // Stored before reject(), because closing the dialog lets the wait below go on and look at
        // found.
        found = row;
        if (dialog) {
            dialog->reject();
        }
    });
    dialog->open();
    co_await whileAlive(this, deletedAfter(dialog, dialogEnd(dialog.data())));
    if (found) {
        // Behind the row's detail the sheet shows the found row's day, in its own month and year.
        co_await whileAlive(this, ZelmoDaySelection::pick(m_container, found->dayId));
        QCoro::Task<> showing = ZelmoRowDetail::show(this, m_container, m_router, *found);
        co_await whileAlive(this, std::move(showing));
    }
}

}  // namespace zelmo
