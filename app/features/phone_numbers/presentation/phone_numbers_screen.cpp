/*
 * Shows the account's numbers as tiles and a table, and runs the buy, assign and release dialogs.
 * The constructor builds two slots and listens to two providers: the number list redraws the slots
 * through showNumbers, and the user list feeds the assign dialog. Clicks in the table arrive as
 * signals and start coroutines that ask first and then run a session job. The coroutines wait
 * through whileAlive, because the screen can be closed while a dialog or a job is still open.
 */
#include "features/phone_numbers/presentation/phone_numbers_screen.h"

#include "core/errors/app_failure.h"
#include "core/notifications/app_toast.h"
#include "core/utils/async/dialog_answer.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/formatters/fmt.h"
#include "features/phone_numbers/application/phone_number_changes.h"
#include "features/phone_numbers/application/phone_number_providers.h"
#include "features/phone_numbers/presentation/assign_number_dialog.h"
#include "features/phone_numbers/presentation/buy_number_dialog.h"
#include "features/phone_numbers/presentation/numbers_table.h"
#include "features/phone_numbers/presentation/release_number_dialog.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/padded_skeleton.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/stat_card.h"
#include "shared/widgets/stat_card_row.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/widget_slot.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zelmo {
namespace {

constexpr int kSkeletonRows = 8;
constexpr int kSkeletonColumns = 7;

// Gives "1 price not available" for one and "3 prices not available" for three.
QString monthlyCaption(long missing) {
    return QString::number(missing) + QStringLiteral(" price") + (missing == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" not available");
}

}  // namespace

PhoneNumbersScreen::PhoneNumbersScreen(state::ProviderContainer& container, routing::Router&, QWidget* parent)
    : QWidget(parent), m_container(container), m_tilesSlot(new QWidget), m_contentSlot(new QWidget) {
    QPushButton* buyButton = PageHeader::actionButton(MaterialIcons::icon(u"add", AppColors::onColor()),
                                                      QStringLiteral("Search && buy"), false);
    QPushButton* refresh = PageHeader::actionButton(MaterialIcons::icon(u"refresh", AppColors::brand()),
                                                    QStringLiteral("Refresh"), true);
    connect(buyButton, &QPushButton::clicked, this, [this] { buy(); });
    // Only marks the list as stale; the new list comes back through the subscription below.
    connect(refresh, &QPushButton::clicked, this, [this] { m_container.invalidate(ownedNumbersProvider); });
    auto* header = new PageHeader(QStringLiteral("Phone Numbers"),
                                  QStringLiteral("Buy, assign and route the numbers this account owns"), {buyButton, refresh});
    WidgetSlot::layoutOf(m_tilesSlot);
    WidgetSlot::layoutOf(m_contentSlot);
    auto* card = new SectionCard(m_contentSlot, QMargins(0, 0, 0, 0), QStringLiteral("Owned numbers"), {}, true);
    auto* body = new PageBody({header, m_tilesSlot, card}, false, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body);

    // Both subscriptions are declared last in the class, so they are destroyed before the other
    // members their callbacks use.
    m_numbersSubscription = container.listen(
        ownedNumbersProvider,
        [this](const state::AsyncValue<std::vector<OwnedNumber>>& numbers) {
            // Reloads that change no number keep the tiles and the table (scroll, selection) as they are.
            if (m_shownNumbers.needsDrawing(numbers)) {
                m_numbers = numbers;
                showNumbers();
            }
            // Runs on every update, even one that was not drawn, so a failed reload is reported
            // over the old rows and the report can be withdrawn later. There is no table while the
            // list is empty, loading or failed.
            if (m_table) {
                m_table->table()->showReloadFailure(m_shownNumbers.reloadFailure(),
                                           [this] { m_container.invalidate(ownedNumbersProvider); });
            }
        },
        true);
    // Held from the start, so the list is ready (and kept) by the time a row is assigned.
    m_usersSubscription = container.listen(
        assignableUsersProvider,
        [this](const state::AsyncValue<std::vector<AssignableUser>>& users) {
            m_users = users;
            // The list is stored first, so later clicks find it. A waiting number stays waiting
            // while the users are still loading.
            if (!m_waitingToAssign || users.isLoading()) {
                return;
            }
            // Taking the number out before the dialog opens means a later update of the user list
            // cannot open a second one. If the users failed to load, the request is dropped here
            // too.
            const OwnedNumber number = *std::exchange(m_waitingToAssign, std::nullopt);
            if (users.hasValue()) {
                openAssign(number, users.value());
            }
        },
        true);
}

// Counts the figures from the loaded list. With three numbers, two of them assigned, the second
// tile shows 2 and "1 unassigned". If one of the three has no price, the cost tile shows "--" and
// "1 price not available", since a sum of the other two would pass for the full cost.
StatCardRow* PhoneNumbersScreen::tilesFor(const std::vector<OwnedNumber>& numbers) const {
    const auto count = [&](auto holds) { return long(std::count_if(numbers.begin(), numbers.end(), holds)); };
    const long assigned = count([](const OwnedNumber& n) { return n.assignedUserId.has_value(); });
    const long sms = count([](const OwnedNumber& n) { return n.supportsSms; });
    const long unpriced = count([](const OwnedNumber& n) { return !n.monthlyCost.has_value(); });
    double total = 0;
    for (const OwnedNumber& number : numbers) {
        // A missing price adds 0, which never reaches the screen: the total is shown only when no
        // price is missing.
        total += number.monthlyCost.value_or(0);
    }
    return new StatCardRow({
        new StatCard(QStringLiteral("Numbers"), QString::number(numbers.size()), MaterialIcons::icon(u"phone"),
                     AppColors::brand()),
        new StatCard(QStringLiteral("Assigned"), QString::number(assigned), MaterialIcons::icon(u"person_add"),
                     AppColors::success(), QString::number(long(numbers.size()) - assigned) + QStringLiteral(" unassigned")),
        new StatCard(QStringLiteral("SMS capable"), QString::number(sms), MaterialIcons::icon(u"sms"), AppColors::sms()),
        new StatCard(QStringLiteral("Monthly cost"), unpriced > 0 ? QStringLiteral("--") : Fmt::money(total),
                     MaterialIcons::icon(u"account_balance_wallet"), AppColors::warning(),
                     unpriced > 0 ? std::optional(monthlyCaption(unpriced)) : std::nullopt),
    });
}

// Redraws both slots from m_numbers. The tiles are made anew each time, while a table already on
// screen is reused as long as there are numbers to put in it.
void PhoneNumbersScreen::showNumbers() {
    StatCardRow* tiles = m_numbers.hasValue() ? tilesFor(m_numbers.value()) : nullptr;
    // m_tiles must still name the old row here, as replace is given both the old and the new
    // widget. Without a loaded list there is no new row and the slot is hidden.
    WidgetSlot::replace(m_tilesSlot, m_tiles, tiles);
    m_tiles = tiles;
    m_tilesSlot->setVisible(tiles != nullptr);

    Clock* clock = m_container.read(uiClockProvider);
    if (m_numbers.hasValue() && !m_numbers.value().empty() && m_table) {
        // A refresh keeps the table: its rows are applied by key.
        m_table->setNumbers(m_numbers.value());
        return;
    }
    // The old table is about to be replaced, so the pointer is cleared first. Only the branch with
    // numbers sets it again, which keeps table() null for the empty, failed and loading contents.
    m_table = nullptr;
    QWidget* content = m_numbers.when(
        [this, clock](const std::vector<OwnedNumber>& numbers) -> QWidget* {
            if (numbers.empty()) {
                return new EmptyState(MaterialIcons::icon(u"tag", AppColors::brand()), QStringLiteral("No numbers yet"),
                                      QStringLiteral("Buy a number to start taking calls. Without one, users can dial out "
                                                     "on a shared caller ID but cannot receive."),
                                      QStringLiteral("Search && buy"), [this] { buy(); });
            }
            m_table = new NumbersTable(clock);
            m_table->setNumbers(numbers);
            connect(m_table, &NumbersTable::assignRequested, this, [this](const OwnedNumber& number) { _assign(number); });
            connect(m_table, &NumbersTable::releaseRequested, this, [this](const OwnedNumber& number) { _release(number); });
            return m_table;
        },
        [this](std::exception_ptr error) -> QWidget* {
            return EmptyState::error(AppFailure::from(error).message(),
                                     [this] { m_container.invalidate(ownedNumbersProvider); });
        },
        [clock]() -> QWidget* {
            return new PaddedSkeleton(kSkeletonRows, kSkeletonColumns, QMargins(16, 16, 16, 16), clock, true);
        });
    WidgetSlot::replace(m_contentSlot, m_content, content);
    m_content = content;
}

QCoro::Task<> PhoneNumbersScreen::buy() {
    // A purchase reads the list again itself.
    QCoro::Task<bool> buying = BuyNumberDialog::show(this, m_container);
    // If the screen goes away while the dialog is open, the wait ends here instead of resuming on
    // a deleted widget.
    co_await whileAlive(this, std::move(buying));
}

// Opens the dialog at once when the users are loaded. While they load, only the latest number is
// remembered: a click on one row and then on another opens the dialog for the second.
void PhoneNumbersScreen::_assign(const OwnedNumber& number) {
    if (m_users.hasValue()) {
        openAssign(number, m_users.value());
    } else if (m_users.isLoading()) {
        m_waitingToAssign = number;
    }
    // A user list that failed to load opens nothing.
}

// The number and the users are taken by value, so the coroutine keeps its own copies. The caller's
// references may be gone, or the user list reloaded, by the time the dialog is answered.
QCoro::Task<> PhoneNumbersScreen::openAssign(OwnedNumber number, std::vector<AssignableUser> users) {
    QPointer<AssignNumberDialog> dialog = new AssignNumberDialog(number, users, this);
    QCoro::Task<bool> asking = deletedAfter(dialog, dialog->ask());
    const bool save = co_await whileAlive(this, std::move(asking));
    // The QPointer turns null if the dialog was deleted meanwhile; its fields are read below, so
    // it has to exist as well as be confirmed.
    if (!save || !dialog) {
        co_return;
    }
    // Both answers are copied out before the next wait, after which the dialog may no longer
    // exist. A caller ID of only spaces trims to empty and is passed on as none.
    const QString callerId = dialog->callerIdField()->text().trimmed();
    const std::optional<QString> userId = dialog->chosenUserId();
    try {
        const auto job = startSessionJob<PhoneNumberAssign>(m_container, ActionReporter(this), number.id, userId,
                                                            callerId.isEmpty() ? std::nullopt : std::optional(callerId));
        co_await whileAlive(this, job->result());
        AppToast::success(this, QStringLiteral("Assignment updated."));
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
    }
}

// Takes its own copy of the number, as the signal's reference need not last until the answer. The
// dialog is not read after the answer, so unlike in openAssign a null check is not needed.
QCoro::Task<> PhoneNumbersScreen::_release(OwnedNumber number) {
    QPointer<ReleaseNumberDialog> dialog = new ReleaseNumberDialog(number.phoneNumber, this);
    QCoro::Task<bool> asking = deletedAfter(dialog, dialog->ask());
    const bool confirmed = co_await whileAlive(this, std::move(asking));
    if (!confirmed) {
        co_return;
    }
    try {
        // The job goes by the record's id; the phone number itself is only for the question. A
        // failure is shown as a toast, and success is reported only after the job's result is in.
        const auto job = startSessionJob<PhoneNumberRelease>(m_container, ActionReporter(this), number.id);
        co_await whileAlive(this, job->result());
        AppToast::success(this, QStringLiteral("Number released."));
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
    }
}

}  // namespace zelmo
