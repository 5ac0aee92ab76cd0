#pragma once

#include "features/auth/presentation/widgets/width_aware_box.h"

class QLabel;

namespace zelmo {

class AppPill;
class Profile;
class ProfileAvatar;
class WrapLayout;

// The "Account" card's content: avatar, name and e-mail, the pills for role, presence, extension
// and softphone, and whether inbound calls reach the user. A new profile (presence changes often)
// is shown in place.
class AccountSummary : public WidthAwareBox {
    Q_OBJECT
public:

    explicit AccountSummary(QWidget* parent = nullptr);

    void setProfile(const Profile& profile);

    // The labels of the pills shown, in order.
    QStringList pillLabels() const;
    QString name() const;
    QString numberLine() const;

private:
    ProfileAvatar* m_avatar;
    QLabel* m_name;
    QLabel* m_email;
    QWidget* m_pills;
    AppPill* m_role;
    AppPill* m_presence;
    AppPill* m_extension;
    AppPill* m_softphone;
    QLabel* m_numberLine;
};

}  // namespace zelmo
