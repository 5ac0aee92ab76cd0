#pragma once

#include "features/booking/domain/booking_category.h"

#include "shared/widgets/list_state_slot.h"

#include "state/provider_subscription.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

namespace zelmo {

namespace routing {
class Router;
}
namespace state {
class ProviderContainer;
}
class BookingCategoryTile;
class PageBody;
class SectionCard;

// "/booking-categories": the categories bookings are filed under, created, edited, switched on and
// off, and deleted while no booking uses them. Switching one off keeps it on the bookings already
// filed under it and hides it from new bookings and lead imports.
class BookingCategoriesScreen : public QWidget {
    Q_OBJECT
public:
    BookingCategoriesScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    PageBody* body() const { return m_body; }
    QWidget* header() const { return m_header; }
    SectionCard* card() const { return m_card; }
    // What the card holds now: the placeholder, the failure, the empty state or the list.
    QWidget* content() const { return m_list.content(); }
    std::vector<BookingCategoryTile*> tiles() const;

private:
    QWidget* list(const std::vector<BookingCategory>& categories);
    qint64 usageOf(const QString& categoryId) const;

    QCoro::Task<> _edit(std::optional<BookingCategory> category, std::optional<std::vector<BookingCategory>> list);
    QCoro::Task<> _toggle(BookingCategory category);
    QCoro::Task<> _delete(BookingCategory category, qint64 count);

    state::ProviderContainer& m_container;
    ListStateSlot<BookingCategory> m_list;
    std::map<QString, qint64> m_usage;
    PageBody* m_body;
    QWidget* m_header;
    SectionCard* m_card;
    state::ProviderSubscription m_categoriesSubscription;
    state::ProviderSubscription m_usageSubscription;
};

}  // namespace zelmo
