/*
 * Lays out the call history's filter controls in one sideways-scrolling row and ties them to the
 * filter providers in both directions: a control's change is written to its provider, and a
 * subscription brings the provider's value back into the control. Nothing here loads calls. The
 * agent drop-down is the one control built late: it comes from the users list while
 * setAgentFilterShown(true) is in force, and showUsers remakes it inside a slot of fixed width.
 * The subscriptions live in m_filters and m_users, so the bar owns them.
 */
#include "features/calls/presentation/call_history_filter_bar.h"

#include "core/theme/style_role.h"
#include "core/theme/theme_colors.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/formatters/fmt.h"
#include "features/calls/presentation/call_history_providers.h"
#include "features/users/application/users_provider.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/date_range_picker_dialog.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/quiet_scroll_area.h"
#include "shared/widgets/search_binding.h"
#include "shared/widgets/shell/indeterminate_bar.h"
#include "shared/widgets/status_filter_binding.h"
#include "shared/widgets/text_field.h"

#include "state/provider_container.h"
#include "state/update_batch.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace zelmo {
namespace {

constexpr int kAgentWidth = 200;
constexpr int kDropdownWidth = 170;
constexpr int kSearchWidth = 240;
const QDate kFirstDay(2020, 1, 1);

// Fmt::date is given a date with a time, so the day goes in as its local midnight.
QString dayText(const QDate& day) { return Fmt::date(QDateTime(day, QTime(0, 0))); }

// The drop-down lists the agents by id and name only.
bool sameAgents(const std::vector<Profile>& a, const std::vector<Profile>& b) {
    // Lists of different lengths are unequal, and so are the same agents in another order, because
    // the drop-down shows them in list order. Other differences between two profiles are ignored.
    return std::ranges::equal(a, b, [](const Profile& x, const Profile& y) {
        return x.id() == y.id() && x.fullName() == y.fullName();
    });
}

}  // namespace

// Static because the history screen puts the same words in the caption of its totals. A range of
// one day still prints both ends, so that date appears twice.
QString CallHistoryFilterBar::rangeText(const std::optional<DateRange>& range) {
    return range ? dayText(range->first) + QStringLiteral(" \u2013 ") + dayText(range->last) : QStringLiteral("All dates");
}

CallHistoryFilterBar::CallHistoryFilterBar(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_clock(*container.read(uiClockProvider)),
      m_search(new TextField(TextField::Options::search(QStringLiteral("Search by number"), ThemeColors::of(ColorRole::Text)))),
      m_agentSlot(new QWidget),
      m_direction(new AppDropdown),
      m_status(new AppDropdown),
      m_dates(new QPushButton(MaterialIcons::icon(u"calendar_today", AppColors::brand()), QString())),
      m_clear(new QToolButton),
      m_shownUsers(sameAgents) {
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    m_search->setFixedWidth(kSearchWidth);
    m_filters.push_back(SearchBinding::bind(m_search, container, historySearchProvider));
    row->addWidget(m_search);

    auto* agentRow = new QHBoxLayout(m_agentSlot);
    agentRow->setContentsMargins(0, 0, 0, 0);
    // The fixed width keeps the controls to the right in place while the slot changes between a
    // loading bar, a drop-down and nothing.
    m_agentSlot->setFixedWidth(kAgentWidth);
    // Hidden explicitly, so showing the bar does not bring the slot up with it. This matches
    // m_agentShown, which starts false.
    m_agentSlot->hide();
    row->addWidget(m_agentSlot);

    // The entry without a value stands for "no filter": the handler below turns an invalid
    // QVariant into nullopt, and the listener further down turns nullopt back into an invalid
    // QVariant.
    m_direction->addItem(QStringLiteral("All directions"));
    m_direction->addItem(QStringLiteral("Inbound"), QStringLiteral("inbound"));
    m_direction->addItem(QStringLiteral("Outbound"), QStringLiteral("outbound"));
    m_direction->setFixedWidth(kDropdownWidth);
    connect(m_direction, &AppDropdown::valueChanged, this, [this](const QVariant& value) {
        m_container.notifier(historyDirectionProvider)
            .set(value.isValid() ? std::optional(value.toString()) : std::nullopt);
    });
    row->addWidget(m_direction);

    m_filters.push_back(StatusFilterBinding::bind<CallStatus>(m_status, container, historyStatusProvider));
    m_status->setFixedWidth(kDropdownWidth);
    row->addWidget(m_status);

    StyleRoles::apply(m_dates, StyleRole::Outlined);
    m_dates->setMinimumHeight(40);
    // The returned task is not awaited. A QCoro task starts running at once and continues by
    // itself after this handler has returned.
    connect(m_dates, &QPushButton::clicked, this, [this] { pickDates(); });
    row->addWidget(m_dates);

    m_clear->setIcon(MaterialIcons::icon(u"close", AppColors::muted()));
    m_clear->setIconSize(QSize(18, 18));
    m_clear->setFixedSize(36, 36);
    m_clear->setAutoRaise(true);
    m_clear->setToolTip(QStringLiteral("Clear filters"));
    connect(m_clear, &QToolButton::clicked, this, &CallHistoryFilterBar::clearFilters);
    row->addWidget(m_clear);
    row->addStretch(1);

    auto* scroller = new QuietScrollArea(strip, Qt::Horizontal, this);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroller);
    // The height is taken after the controls are in the strip, because the size hint comes from
    // what the layout holds at this moment.
    setFixedHeight(strip->sizeHint().height() + 8);

    // The controls follow their providers, so a value set anywhere (or kept from a visit before) shows.
    m_filters.push_back(container.listen(
        historyDirectionProvider,
        [this](const std::optional<QString>& direction) {
            m_direction->setCurrentValue(direction ? QVariant(*direction) : QVariant());
        },
        true));
    // The button was made with an empty text, so its first label comes from this listener as well.
    m_filters.push_back(container.listen(
        historyDateRangeProvider, [this](const std::optional<DateRange>& range) { m_dates->setText(rangeText(range)); },
        true));
    m_filters.push_back(container.listen(
        historyAgentProvider,
        [this](const std::optional<QString>& agent) {
            // There is no drop-down before the users have loaded or after they failed to. The
            // value is not lost then, since showUsers reads the provider when it builds one.
            if (m_agent) {
                m_agent->setCurrentValue(agent ? QVariant(*agent) : QVariant());
            }
        },
        true));
}

// Hiding the filter replaces the users subscription with an empty one but leaves the chosen agent
// in its provider, so the choice is back when the filter is offered again. The record of drawn
// users must be forgotten before listening, because the callback consults it to decide whether to
// build the drop-down.
void CallHistoryFilterBar::setAgentFilterShown(bool shown) {
    // Asking for the state already in force must not restart the subscription, which would rebuild
    // a drop-down that may be open.
    if (shown == m_agentShown) {
        return;
    }
    m_agentShown = shown;
    m_agentSlot->setVisible(shown);
    // The users are read only while the filter is offered.
    m_shownUsers.forget();
    m_users = shown ? m_container.listen(
                          usersProvider,
                          [this](const state::AsyncValue<std::vector<Profile>>& users) {
                              // Reloads that rename nobody keep the drop-down, open or not, as it is.
                              if (m_shownUsers.needsDrawing(users)) {
                                  showUsers(users);
                              }
                          },
                          true)
                    : state::ProviderSubscription();
}

// Empties the slot, then fills it by state: a progress bar while loading, nothing after a failure,
// otherwise a new drop-down.
void CallHistoryFilterBar::showUsers(const state::AsyncValue<std::vector<Profile>>& users) {
    QLayout* slot = m_agentSlot->layout();
    while (QLayoutItem* item = slot->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // deleteLater waits for the event loop, so without hide the old widget could show
            // beside the new one for a moment. The layout item is separate: takeAt hands it over,
            // and deleting it leaves the widget alone.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Cleared before the early returns below, so that neither agent() nor the provider listener
    // reaches a drop-down that is waiting to be deleted.
    m_agent = nullptr;
    if (users.isLoading()) {
        slot->addWidget(new IndeterminateBar(kAgentWidth, AppColors::brand(), m_clock));
        return;
    }
    const std::optional<std::vector<Profile>> profiles = users.valueOrNull();
    if (!profiles) {
        return;  // the list failed to load: the place stays empty and the rest works
    }
    m_agent = new AppDropdown;
    m_agent->addItem(QStringLiteral("All agents"));
    for (const Profile& profile : *profiles) {
        m_agent->addItem(profile.fullName(), profile.id());
    }
    m_agent->combo()->view()->setTextElideMode(Qt::ElideRight);
    // Sizes the closed box by a minimum number of characters instead of the longest name, so that
    // one long name does not push it past the slot's 200 pixels.
    m_agent->combo()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    const std::optional<QString> chosen = m_container.read(historyAgentProvider);
    m_agent->setCurrentValue(chosen ? QVariant(*chosen) : QVariant());
    // Connected only after the chosen agent has been restored, so the restoring cannot be taken
    // for a choice by the user.
    connect(m_agent, &AppDropdown::valueChanged, this, [this](const QVariant& value) {
        m_container.notifier(historyAgentProvider).set(value.isValid() ? std::optional(value.toString()) : std::nullopt);
    });
    slot->addWidget(m_agent);
}

// Opens the date picker and waits for its answer. The container is bound to a local reference
// first, so the code after the wait touches no member of the bar.
QCoro::Task<> CallHistoryFilterBar::pickDates() {
    state::ProviderContainer& container = m_container;
    // The day is the viewer's own: at 23:30 UTC on 4 May, someone at UTC+2 already gets 5 May.
    const QDate today = m_clock.now().toLocalTime().date();
    const std::optional<DateRange> current = container.read(historyDateRangeProvider);
    const std::optional<DateRange> picked = co_await whileAlive(this, DateRangePickerDialog::pick(m_clock, window(), current, kFirstDay, today));
    // Without a picked range the filter stays as it was. Going back to all dates is done by
    // clearFilters.
    if (picked) {
        container.notifier(historyDateRangeProvider).set(picked);
    }
}

void CallHistoryFilterBar::clearFilters() {
    // One reload for the four changes.
    state::UpdateBatch batch(m_container);
    // The batch lasts until the function returns, so each set has to stay inside this scope to
    // share the single reload.
    m_container.notifier(historyDirectionProvider).set(std::nullopt);
    m_container.notifier(historyStatusProvider).set(std::nullopt);
    m_container.notifier(historyDateRangeProvider).set(std::nullopt);
    // Reset even while the agent filter is hidden, so a later switch to all calls does not bring
    // back an old agent.
    m_container.notifier(historyAgentProvider).set(std::nullopt);
}

}  // namespace zelmo
