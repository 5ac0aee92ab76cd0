#pragma once

#include "features/booking/domain/booking_category.h"
#include "features/sms/domain/sms_template.h"

#include "shared/widgets/list_state_slot.h"

#include "state/provider_subscription.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>
#include <vector>

namespace zelmo {

namespace routing {
class Router;
}
namespace state {
class ProviderContainer;
}
class PageBody;
class SmsTemplatesTile;

// "/sms-templates": the reusable message bodies agents put into a reply, in two groups: the
// booking categories' confirmation texts and the general ones. Each is created and edited in a
// dialog that counts segments as the body is typed, and deleted after a question.
class SmsTemplatesScreen : public QWidget {
    Q_OBJECT
public:
    SmsTemplatesScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    PageBody* body() const { return m_body; }
    QWidget* header() const { return m_header; }
    // What the page holds under its header now: the placeholder, the failure, the empty state or
    // the cards.
    QWidget* content() const { return m_list.content(); }
    std::vector<SmsTemplatesTile*> tiles() const;

private:
    QWidget* cards(const std::vector<SmsTemplate>& templates);

    QCoro::Task<> _edit(std::optional<SmsTemplate> smsTemplate);
    QCoro::Task<> _delete(SmsTemplate smsTemplate);

    state::ProviderContainer& m_container;
    ListStateSlot<SmsTemplate> m_list;
    std::vector<BookingCategory> m_categories;
    PageBody* m_body;
    QWidget* m_header;
    state::ProviderSubscription m_templatesSubscription;
    state::ProviderSubscription m_categoriesSubscription;
};

}  // namespace zelmo
