#pragma once

#include "features/contacts/domain/contact.h"

#include "state/provider_container.h"

#include <QCoroTask>
#include <QWidget>

namespace zelmo {

class SwitchRow;

// The do-not-call switch of a contact. It shows the stored flag; switching it on asks first, and the
// change is written through the repository (the numbers join or leave the global list), after which
// the contacts reload and the switch shows what was stored. Disabled while a change is written.
class ContactDncToggle : public QWidget {
    Q_OBJECT
public:
    ContactDncToggle(state::ProviderContainer& container, Contact contact, QWidget* parent = nullptr);

    SwitchRow* row() const { return m_row; }
    bool isBusy() const { return m_busy; }
    // What a click on the switch asks for.
    QCoro::Task<> toggle(bool on);

private:
    void setBusy(bool busy);

    state::ProviderContainer& m_container;
    Contact m_contact;
    SwitchRow* m_row;
    bool m_busy = false;
};

}  // namespace zelmo
