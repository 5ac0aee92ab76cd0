#pragma once

#include "features/phone_numbers/domain/assignable_user.h"
#include "features/phone_numbers/domain/owned_number.h"

#include "shared/widgets/shown_result.h"

#include "state/async_value.h"
#include "state/provider_container.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>
#include <vector>

namespace zelmo::routing {
class Router;
}

namespace zelmo {

class NumbersTable;
class PageHeader;
class StatCardRow;

// The account's numbers with their totals: buy one from the provider's inventory, assign one to a
// user with a caller-ID name, or release one. Super admins only.
class PhoneNumbersScreen : public QWidget {
    Q_OBJECT
public:
    PhoneNumbersScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    // The tiles, once the list has loaded; the table, when there are numbers.
    StatCardRow* tiles() const { return m_tiles; }
    NumbersTable* table() const { return m_table; }

    QCoro::Task<> buy();
    // Opens the assign dialog once the user list is there; a list that failed opens nothing.
    void _assign(const OwnedNumber& number);
    QCoro::Task<> _release(OwnedNumber number);

private:
    void showNumbers();
    QCoro::Task<> openAssign(OwnedNumber number, std::vector<AssignableUser> users);
    StatCardRow* tilesFor(const std::vector<OwnedNumber>& numbers) const;

    state::ProviderContainer& m_container;
    QWidget* m_tilesSlot;
    QWidget* m_contentSlot;
    StatCardRow* m_tiles = nullptr;
    QWidget* m_content = nullptr;
    NumbersTable* m_table = nullptr;
    state::AsyncValue<std::vector<OwnedNumber>> m_numbers;
    ShownResult<std::vector<OwnedNumber>> m_shownNumbers;
    state::AsyncValue<std::vector<AssignableUser>> m_users;
    // The number whose assign dialog waits for the user list.
    std::optional<OwnedNumber> m_waitingToAssign;
    state::ProviderSubscription m_numbersSubscription;
    state::ProviderSubscription m_usersSubscription;
};

}  // namespace zelmo
