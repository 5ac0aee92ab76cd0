#pragma once

#include "features/contacts/domain/contact.h"

#include "state/provider_container.h"

#include <QCoroTask>
#include <QWidget>

class QToolButton;

namespace zelmo::routing {
class Router;
}

namespace zelmo {

class ContactDncToggle;
class ContactTimeline;

// One loaded contact in a card titled with its name: company, status and tag pills, its numbers
// with the number menu and a call button each, e-mail, place, the do-not-call switch and the
// timeline. "Edit" opens the form, "Note" adds a note, "Close" clears the selection.
class ContactDetail : public QWidget {
    Q_OBJECT
public:
    ContactDetail(state::ProviderContainer& container, routing::Router& router, Contact contact,
                  QWidget* parent = nullptr);

    QToolButton* editButton() const { return m_edit; }
    QToolButton* closeButton() const { return m_close; }
    QWidget* noteButton() const { return m_note; }
    ContactDncToggle* dncToggle() const { return m_dnc; }
    ContactTimeline* timeline() const { return m_timeline; }

    QCoro::Task<> edit();
    QCoro::Task<> addNote();

signals:
    // After "Close" has cleared the selection.
    void closed();

private:
    QWidget* buildBody(routing::Router& router);
    void close();

    state::ProviderContainer& m_container;
    Contact m_contact;
    QToolButton* m_edit;
    QToolButton* m_close;
    QWidget* m_note = nullptr;
    ContactDncToggle* m_dnc = nullptr;
    ContactTimeline* m_timeline = nullptr;
};

}  // namespace zelmo
