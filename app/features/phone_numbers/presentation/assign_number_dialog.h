#pragma once

#include "features/phone_numbers/domain/assignable_user.h"
#include "features/phone_numbers/domain/owned_number.h"
#include "shared/widgets/action_dialog.h"

#include <optional>
#include <vector>

namespace zelmo {

class AppDropdown;
class TextField;

// Chooses who holds a number (or nobody: voicemail) and its caller-ID name. A current holder who is no
// longer active keeps an entry "Inactive user", so saving without a change keeps the assignment.
class AssignNumberDialog : public ActionDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;

    AssignNumberDialog(const OwnedNumber& number, const std::vector<AssignableUser>& users, QWidget* parent = nullptr);

    AppDropdown* userPicker() const { return m_user; }
    TextField* callerIdField() const { return m_callerId; }
    // The chosen user's id; none for "Unassigned (voicemail)".
    std::optional<QString> chosenUserId() const;

private:
    AppDropdown* m_user;
    TextField* m_callerId;
};

}  // namespace zelmo
