/*
 * Follows the contact picker's provider and shows one content widget at a time: a spinner, an
 * error with a retry, or the loaded list. present builds the widget for the current state and
 * showOnly swaps it in. The add button lies outside the layout, floating over the content, so it
 * is placed by hand on each resize and raised after each swap.
 */
#include "features/contacts/presentation/mobile_contacts.h"

#include "core/errors/app_failure.h"
#include "core/utils/async/while_alive.h"
#include "features/contacts/application/contact_filter_notifier.h"
#include "features/contacts/application/contact_picker_provider.h"
#include "features/contacts/application/contact_repository_provider.h"
#include "features/contacts/application/contacts_providers.h"
#include "features/contacts/presentation/contact_detail_dialog.h"
#include "features/contacts/presentation/contact_form_dialog.h"
#include "features/contacts/presentation/mobile_contact_list.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/spinner.h"

#include <QPointer>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

// Both the button's fixed size and its position are worked out from this.
constexpr int kAddButton = 56;
constexpr int kAddMargin = 16;

}  // namespace

MobileContacts::MobileContacts(state::ProviderContainer& container, routing::Router& router, QWidget* parent)
    : QWidget(parent), m_container(container), m_router(router), m_column(new QVBoxLayout(this)), m_add(new QToolButton(this)) {
    m_column->setContentsMargins(0, 0, 0, 0);
    m_add->setIcon(MaterialIcons::icon(u"add", AppColors::onColor()));
    m_add->setIconSize(QSize(24, 24));
    m_add->setFixedSize(kAddButton, kAddButton);
    m_add->setToolTip(QStringLiteral("Add contact"));
    m_add->setAccessibleName(QStringLiteral("Add contact"));
    // The radius is half the button's side, 28 of 56 pixels, which makes it a circle. darker(127)
    // divides the colour's brightness by 1.27 for the hover state.
    m_add->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: %2px; }"
                                        "QToolButton:hover { background: %3; }")
                             .arg(AppColors::success().name())
                             .arg(kAddButton / 2)
                             .arg(AppColors::success().darker(127).name()));
    // A QCoro task starts running when called and goes on after its Task object is dropped, so the
    // result need not be kept.
    connect(m_add, &QToolButton::clicked, this, [this] { add(); });
    // Subscribed last, because present needs the column and the add button.
    m_contacts = container.listen(
        contactPickerProvider, [this](const state::AsyncValue<std::vector<Contact>>& contacts) { present(contacts); },
        true);
}

void MobileContacts::showOnly(QWidget* content) {
    if (m_content) {
        // The old content is hidden at once but deleted later, since the swap may be set off from
        // inside it, as by the error state's retry. Hidden, it takes no room beside the new
        // content.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = content;
    m_column->addWidget(content);
    // A newly added sibling is stacked on top and would cover the button.
    m_add->raise();
}

void MobileContacts::present(const state::AsyncValue<std::vector<Contact>>& contacts) {
    // Cleared first, so list() gives null while loading and after a failure; only the loaded case
    // sets it again.
    m_list = nullptr;
    contacts.when(
        [this](const std::vector<Contact>& list) {
            // Each delivery of data builds a new list with its own copy of the contacts, so text
            // typed in the previous list's search box is lost.
            m_list = new MobileContactList(list);
            connect(m_list, &MobileContactList::contactTapped, this, &MobileContacts::openContact);
            showOnly(m_list);
        },
        [this](std::exception_ptr error) {
            showOnly(EmptyState::error(AppFailure::from(error).message(),
                                       [this] { m_container.invalidate(contactPickerProvider); }));
        },
        [this] {
            auto* holder = new QWidget;
            auto* centre = new QVBoxLayout(holder);
            centre->addWidget(new Spinner(32, AppColors::brand(), nullptr, m_container.read(uiClockProvider)), 0,
                              Qt::AlignCenter);
            showOnly(holder);
        });
}

// Keeps one detail dialog at a time: an earlier one still open is dropped first. A closed dialog
// deletes itself, and the QPointer then reads null.
void MobileContacts::openContact(const Contact& contact) {
    if (m_dialog) {
        m_dialog->deleteLater();
    }
    m_dialog = new ContactDetailDialog(m_container, m_router, contact.id, contact.displayName(), window());
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog->open();
}

// The form's bool is not used. The page changes only when contactPickerProvider delivers a new
// value.
QCoro::Task<> MobileContacts::add() {
    QCoro::Task<bool> form = ContactFormDialog::show(this, m_container);
    co_await whileAlive(this, std::move(form));
}

void MobileContacts::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeAddButton();
}

void MobileContacts::placeAddButton() {
    // In a page of 400 by 800 pixels the button's corner goes to 328, 728, leaving 16 pixels to
    // the right and below.
    m_add->move(width() - kAddButton - kAddMargin, height() - kAddButton - kAddMargin);
    m_add->raise();
}

}  // namespace zelmo
