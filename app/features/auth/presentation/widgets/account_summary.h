#pragma once

#include "features/auth/presentation/widgets/width_aware_box.h"

class QLabel;

namespace zelmo {

class Profile;
class ProfileAvatar;
class WrapLayout;

// The "Account" card's content: avatar, name and e-mail, the pills for role, presence, extension
// and softphone, and whether inbound calls reach the user.
class AccountSummary : public WidthAwareBox {
    Q_OBJECT
public:
    static constexpr QRgb kExtensionColor = 0xFF7C3AED;

    explicit AccountSummary(QWidget* parent = nullptr);

    void setProfile(const Profile& profile);

    // The pills' labels, in order.
    QStringList pillLabels() const;
    QString name() const;
    QString numberLine() const;

private:
    ProfileAvatar* m_avatar;
    QLabel* m_name;
    QLabel* m_email;
    QWidget* m_pills;
    WrapLayout* m_pillRow;
    QLabel* m_numberLine;
};

}  // namespace zelmo
