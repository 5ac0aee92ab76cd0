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

// A contact on a window without room for the detail beside the list: a dialog covering the window
// with a close button and the contact's name in its top bar, and the detail panel below. The panel's
// own "Close" closes it too.
class ContactDetailDialog : public QDialog {
    Q_OBJECT
public:
    ContactDetailDialog(state::ProviderContainer& container, routing::Router& router, const QString& contactId,
                        const QString& displayName, QWidget* window);

    ContactDetailPanel* panel() const { return m_panel; }
    // The whole window it covers, whatever its content would ask for: fitted to the window again
    // (as its content loads), it keeps covering it rather than shrinking to its content.
    QSize sizeHint() const override;

private:
    ContactDetailPanel* m_panel;
};

}  // namespace zelmo
