#pragma once

#include "features/contacts/application/contact_opener.h"

namespace zelmo {

namespace state {
class ProviderContainer;
}

// The contact form and the picker dialog, opened for other features.
class ContactDialogOpener final : public ContactOpener {
public:
    explicit ContactDialogOpener(state::ProviderContainer& container) : m_container(container) {}

    QCoro::Task<bool> openForm(QWidget* context, std::optional<Contact> existing, QString number) const override;
    QCoro::Task<std::optional<Contact>> pick(std::vector<Contact> contacts, QWidget* parent) const override;

private:
    state::ProviderContainer& m_container;
};

}  // namespace zelmo
