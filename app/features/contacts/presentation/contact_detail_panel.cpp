/*
 * Turns each state that a contact's provider reports into the one widget the panel shows. The
 * constructor subscribes, present picks a widget for the state, and showOnly swaps it in for the
 * last one. A retry invalidates the provider instead of loading here, so its outcome comes back
 * through the same subscription.
 */
#include "features/contacts/presentation/contact_detail_panel.h"

#include "core/errors/app_failure.h"
#include "features/contacts/presentation/contact_detail.h"
#include "features/contacts/application/contact_detail_providers.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/table_skeleton.h"

#include <QVBoxLayout>

namespace zelmo {
namespace {

QWidget* detailCard(QWidget* content) {
    return new SectionCard(content, QMargins(16, 16, 16, 16), QStringLiteral("Detail"), {}, true);
}

}  // namespace

ContactDetailPanel::ContactDetailPanel(state::ProviderContainer& container, routing::Router& router,
                                       const QString& contactId, QWidget* parent)
    : QWidget(parent), m_container(container), m_router(router), m_contactId(contactId), m_column(new QVBoxLayout(this)) {
    m_column->setContentsMargins(0, 0, 0, 0);
    // The subscription is kept as a member, so it lasts as long as the panel whose `this` the
    // callback holds.
    m_contact = container.listen(
        contactProvider(contactId),
        [this](const state::AsyncValue<std::optional<Contact>>& contact) { present(contact); }, true);
}

// `content` arrives without a parent, and the layout makes the panel its owner. The old widget is
// hidden at once, so the two are not seen together before the event loop deletes it.
void ContactDetailPanel::showOnly(QWidget* content) {
    if (m_content) {
        // Later, since the old content may hold the button whose click led here.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = content;
    m_column->addWidget(content);
}

void ContactDetailPanel::present(const state::AsyncValue<std::optional<Contact>>& contact) {
    // showOnly is about to delete the old detail, so the pointer to it goes first; only the loaded
    // branch sets it again.
    m_detail = nullptr;
    contact.when(
        [this](const std::optional<Contact>& loaded) {
            if (!loaded) {
                showOnly(detailCard(new EmptyState(MaterialIcons::icon(u"person_off"),
                                                   QStringLiteral("Contact not found"),
                                                   QStringLiteral("It may have been deleted."))));
                return;
            }
            m_detail = new ContactDetail(m_container, m_router, *loaded);
            connect(m_detail, &ContactDetail::closed, this, &ContactDetailPanel::closed);
            showOnly(m_detail);
        },
        [this](std::exception_ptr error) {
            showOnly(detailCard(EmptyState::error(AppFailure::from(error).message(),
                                                  [this] { m_container.invalidate(contactProvider(m_contactId)); })));
        },
        [this] { showOnly(detailCard(new TableSkeleton(6, 2, nullptr, m_container.read(uiClockProvider)))); });
}

}  // namespace zelmo
