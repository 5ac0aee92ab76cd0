/*
 * Shows the live calls page: a row of totals above a stack that holds a skeleton, an empty notice,
 * an error or the board. Three subscriptions drive it: the signed-in user decides who may end
 * calls, the call details pick the page and fill the board, and today's statistics feed the
 * totals. Results are kept in members, so showTotals() can combine the latest of each whichever
 * arrives first. A separate ticker moves the card clocks while the page is shown.
 */
#include "features/calls/presentation/active_calls_screen.h"

#include "core/errors/app_failure.h"
#include "core/utils/formatters/fmt.h"
#include "features/calls/presentation/active_calls_board.h"
#include "features/calls/application/active_calls_providers.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/quiet_scroll_area.h"
#include "shared/widgets/stat_card.h"
#include "shared/widgets/stat_card_row.h"
#include "shared/widgets/table_skeleton.h"

#include "base/clock.h"
#include "state/provider_container.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zelmo {
namespace {


constexpr std::chrono::seconds kTick{1};

qint64 countOf(const std::vector<CallLog>& calls, CallStatus status) {
    return std::count_if(calls.begin(), calls.end(), [status](const CallLog& call) { return call.status == status; });
}

}  // namespace

ActiveCallsScreen::ActiveCallsScreen(state::ProviderContainer& container, routing::Router&, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_clock(*container.read(uiClockProvider)),
      m_totalsSlot(new QWidget),
      m_pages(new QStackedWidget),
      m_skeleton(new TableSkeleton(3, 1, nullptr, &m_clock)),
      m_empty(new EmptyState(MaterialIcons::icon(u"phone_disabled"), QStringLiteral("Nothing live right now"),
                             QStringLiteral("Calls appear here the moment they start."))),
      m_errorSlot(new QWidget),
      m_board(new ActiveCallsBoard(container)),
      m_boardPage(new QuietScrollArea(m_board, Qt::Vertical)) {
    auto* refresh = PageHeader::actionButton(MaterialIcons::icon(u"refresh", AppColors::brand()),
                                             QStringLiteral("Refresh"), true);
    connect(refresh, &QPushButton::clicked, this, &ActiveCallsScreen::reload);
    auto* header = new PageHeader(QStringLiteral("Active Calls"),
                                  QStringLiteral("Live board -- updates as calls start and end"), {refresh});

    (new QVBoxLayout(m_totalsSlot))->setContentsMargins(0, 0, 0, 0);
    (new QVBoxLayout(m_errorSlot))->setContentsMargins(0, 0, 0, 0);
    auto* skeletonPage = new QWidget;
    auto* skeletonColumn = new QVBoxLayout(skeletonPage);
    skeletonColumn->setContentsMargins(0, 0, 0, 0);
    skeletonColumn->addWidget(m_skeleton);
    // The stretch holds the skeleton at the top of its page. The stack contains this wrapper, not
    // the skeleton itself.
    skeletonColumn->addStretch(1);
    m_pages->addWidget(skeletonPage);
    m_pages->addWidget(m_empty);
    m_pages->addWidget(m_errorSlot);
    m_pages->addWidget(m_boardPage);
    m_pages->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageBody({header, m_totalsSlot, m_pages}, false, this));
    // Puts a row in place before any data is in: the figures are zero, with no answered share and
    // no average.
    showTotals();

    // The subscriptions come after the widgets, because their callbacks write to the board, the
    // stack and the totals.
    m_profileSubscription = container.listen(
        signedInUserProvider,
        [this](const std::optional<SignedInUser>& profile) {
            m_profile = profile;
            // Applies a change of user or role to the cards already on the board, without waiting
            // for the next list of calls.
            m_board->setCanEnd(canEnd());
        },
        true);
    m_details = container.listen(
        activeCallDetailsProvider, [this](const state::AsyncValue<std::vector<CallLog>>& calls) { present(calls); }, true);
    m_stats = container.listen(
        todayCallStatsProvider,
        [this](const state::AsyncValue<CallStats>& stats) {
            // A failed or running load leaves the last totals that loaded.
            if (stats.hasValue()) {
                m_today = stats.value();
                showTotals();
            }
        },
        true);
}

bool ActiveCallsScreen::canEnd() const {
    // Without a profile the answer is no, so "End call" stays hidden until the user is known.
    return m_profile && (m_profile->role == AppRole::superAdmin || m_profile->role == AppRole::admin);
}

void ActiveCallsScreen::present(const state::AsyncValue<std::vector<CallLog>>& calls) {
    if (calls.isRefreshing()) {
        return;  // a reload keeps the board, or the error, until it ends, so a live change never blanks it
    }
    // An error view belongs to one result. It is dropped as soon as the next one is in, whatever
    // that is, and a new failure builds its own.
    if (m_error) {
        m_error->hide();
        m_error->deleteLater();
        m_error = nullptr;
    }
    // The value is tested before the error, so a result that carried both would show the board.
    if (calls.hasValue()) {
        m_loaded = true;
        m_calls = calls.value();
        // An empty list goes to the board as well, although the empty notice covers it, so that
        // the cards of ended calls are removed or disabled there too.
        m_board->setCalls(m_calls, canEnd(), m_clock.now());
        m_pages->setCurrentWidget(m_calls.empty() ? static_cast<QWidget*>(m_empty) : m_boardPage);
        showTotals();
    } else if (calls.hasError()) {
        m_error = EmptyState::error(AppFailure::from(calls.error()).message(), [this] { reload(); });
        m_errorSlot->layout()->addWidget(m_error);
        m_pages->setCurrentWidget(m_errorSlot);
    } else {
        // Loading without a previous result: the first load, or another user signed in.
        m_loaded = false;
        // The stack can only switch to a widget it holds, which is the skeleton's wrapper page.
        m_pages->setCurrentWidget(m_skeleton->parentWidget());
    }
}

// The live figures are counted from m_calls and the daily ones come from m_today, so either source
// can change alone and the row still shows both.
void ActiveCallsScreen::showTotals() {
    const qint64 answered = countOf(m_calls, CallStatus::answered);
    const qint64 ringing = countOf(m_calls, CallStatus::ringing);
    const CallStats today = m_today.value_or(CallStats{});
    std::optional<QString> answeredShare;
    std::optional<QString> average;
    if (m_today) {
        // Rounded to the nearest whole per cent: 7 answered of 9 is 77.8, shown as 78. A day
        // without calls gives 0 instead of dividing by zero.
        const qint64 share = today.total > 0 ? std::llround(double(today.answered) * 100.0 / double(today.total)) : 0;
        answeredShare = QString::number(share) + QStringLiteral("% answered");
        // No answered call means no average, which also avoids a division by zero. The division
        // drops fractions: 500 seconds over 3 calls gives 166.
        if (today.answered > 0) {
            average = QStringLiteral("avg ") + Fmt::seconds(today.talkSeconds / today.answered);
        }
    }
    // The same figures keep the row as it is: every live change and reload passes here.
    const QStringList shown{QString::number(answered), QString::number(m_calls.size()), QString::number(ringing),
                            QString::number(today.total), answeredShare.value_or(QString()),
                            Fmt::seconds(today.talkSeconds), average.value_or(QString())};
    // Comparing the texts is enough, since the titles, icons and colours are fixed. The first load
    // of a day without calls still rebuilds the row, because the share goes from empty to "0%
    // answered". A figure added to the cards must join this list too, or its changes would not
    // show.
    if (m_totals && shown == m_totalsShown) {
        return;
    }
    m_totalsShown = shown;
    auto* row = new StatCardRow({
        new StatCard(QStringLiteral("On a call now"), QString::number(answered),
                     MaterialIcons::icon(CallStatus(CallStatus::answered).icon()), AppColors::success(),
                     QString::number(m_calls.size()) + QStringLiteral(" live total")),
        new StatCard(QStringLiteral("Ringing"), QString::number(ringing),
                     MaterialIcons::icon(CallStatus(CallStatus::ringing).icon()), AppColors::info()),
        new StatCard(QStringLiteral("Calls today"), QString::number(today.total), MaterialIcons::icon(u"calendar_today"),
                     AppColors::brand(), answeredShare),
        new StatCard(QStringLiteral("Talk time today"), Fmt::seconds(today.talkSeconds),
                     MaterialIcons::icon(u"timer"), AppColors::sms(), average),
    });
    // Hidden at once because deleteLater() waits for the event loop, and until then the old row
    // would show beside the new one.
    if (m_totals) {
        m_totals->hide();
        m_totals->deleteLater();
    }
    m_totalsSlot->layout()->addWidget(row);
    m_totals = row;
}

// Only the call details are loaded again; today's statistics are left alone. The result comes back
// through present().
void ActiveCallsScreen::reload() { m_container.invalidate(activeCallDetailsProvider); }

void ActiveCallsScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The clocks move only while the page is on screen; the ticks start no load.
    m_ticker = m_clock.periodic(kTick, [this] { m_board->tick(m_clock.now()); });
    // Brings the clocks up to date straight away after a time off screen, instead of leaving old
    // times up until the next tick.
    m_board->tick(m_clock.now());
}

void ActiveCallsScreen::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Letting go of the handle ends the ticks; showEvent() makes a new one.
    m_ticker.reset();
}

}  // namespace zelmo
