/*
 * Puts a header and an exchangeable slot into one page body; setBody() later changes only what is
 * in the slot.
 */
#include "features/membership/presentation/widgets/membership_page.h"

#include "shared/widgets/page_body.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/widget_slot.h"

#include <QVBoxLayout>

namespace zelmo {

MembershipPage::MembershipPage(const QString& title, const QString& subtitle, const QList<QWidget*>& actions, QWidget* parent)
    : QWidget(parent), m_slot(new QWidget) {
    WidgetSlot::layoutOf(m_slot);
    auto* page = new PageBody({new PageHeader(title, subtitle, actions), m_slot}, true, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

void MembershipPage::setBody(QWidget* body) {
    // The swap needs the old body, so m_body may move on only afterwards. On the first call it is
    // still null.
    WidgetSlot::replace(m_slot, m_body, body);
    m_body = body;
}

}  // namespace zelmo
