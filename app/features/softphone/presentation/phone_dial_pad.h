#pragma once

#include "features/contacts/domain/contact.h"
#include "features/softphone/presentation/widgets/calling_bottom_sheet.h"
#include "features/softphone/presentation/widgets/calling_number_field.h"

#include "base/timer.h"
#include "state/future_provider.h"
#include "state/provider_subscription.h"

#include <memory>
#include <vector>

class QPushButton;
class QToolButton;

namespace zelmo {

namespace routing {
class Router;
}
namespace state {
class ProviderContainer;
}
class CallingKeypad;
class ElidedLabel;
class NumberActionsMenu;
class PlainLabel;
class Spinner;

// Saved contacts one of whose numbers contains `digits`, in the order given, at most six.
std::vector<Contact> numberMatches(const QString& digits, const std::vector<Contact>& contacts);

// The contacts matching a typed number (non-digits dropped; none below three digits), per number,
// disposed once nothing watches the number.
extern const state::FutureProviderFamily<std::vector<Contact>, QString> _mobileNumberMatchesProvider;

// The phone-style dial pad, risen from the bottom of the calling page: the number in large type with a
// matching contact under it, the keypad with letters, number options, the call button and delete. It
// edits and dials through the calling page's number field, so both layouts show the same number.
class MobileDialPadSheet : public CallingBottomSheet {
    Q_OBJECT
public:
    static constexpr int kCompactBelow = 560;

    MobileDialPadSheet(state::ProviderContainer& container, routing::Router& router, CallingNumberField number,
                       qreal heightShare, QWidget* parent);
    ~MobileDialPadSheet() override;

    void _digit(const QString& key);
    QCoro::Task<> _dial();
    // The long press on "Delete digit".
    void clearNumber();

    QString _number() const;
    bool isDialing() const { return _dialing; }
    bool isCompact() const;
    ElidedLabel* numberLabel() const { return m_numberLabel; }
    PlainLabel* contactLine() const { return m_contact; }
    NumberActionsMenu* numberMenu() const { return m_menu; }
    CallingKeypad* keypad() const { return m_keypad; }
    QToolButton* optionsButton() const { return m_options; }
    QPushButton* callButton() const { return m_call; }
    QToolButton* deleteButton() const { return m_delete; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void watchMatches();

    state::ProviderContainer& m_container;
    routing::Router& m_router;
    CallingNumberField m_field;
    bool _dialing = false;
    QString m_watchedNumber;
    std::optional<Contact> m_match;
    ElidedLabel* m_numberLabel;
    NumberActionsMenu* m_menu;
    PlainLabel* m_contact;
    CallingKeypad* m_keypad;
    QToolButton* m_options;
    QPushButton* m_call;
    Spinner* m_spinner;
    QToolButton* m_delete;
    std::unique_ptr<Timer> m_deleteHold;
    state::ProviderSubscription m_softphone;
    state::ProviderSubscription m_matches;
};

}  // namespace zelmo
