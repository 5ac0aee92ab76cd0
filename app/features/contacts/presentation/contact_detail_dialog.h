#pragma once

#include <QDialog>

namespace zelmo::routing {
class Router;
}
namespace zelmo::state {
class ProviderContainer;
}

namespace zelmo {

class ContactDetailPanel;

// The phone layout's contact: a dialog covering the window with a close button and the contact's
// name in its top bar, and the detail panel below. The panel's own "Close" closes it too.
class ContactDetailDialog : public QDialog {
    Q_OBJECT
public:
    ContactDetailDialog(state::ProviderContainer& container, routing::Router& router, const QString& contactId,
                        const QString& displayName, QWidget* window);

    ContactDetailPanel* panel() const { return m_panel; }

private:
    ContactDetailPanel* m_panel;
};

}  // namespace zelmo
