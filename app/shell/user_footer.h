#pragma once

#include "features/auth/domain/profile.h"

#include <QWidget>

class QLabel;

namespace zelmo {

class ProfileAvatar;

// The signed-in user at the foot of the sidebar: avatar with presence dot, and when expanded the name
// with the role and extension under it. A new presence only re-colours the dot.
class UserFooter : public QWidget {
    Q_OBJECT
public:
    UserFooter(const Profile& profile, bool collapsed, QWidget* parent = nullptr);

    void setPresence(AgentPresence presence);
    ProfileAvatar* avatar() const { return m_avatar; }

    // The role's label, followed by "  -  x" and the extension when the profile has one.
    static QString roleLine(const Profile& profile);

private:
    ProfileAvatar* m_avatar;
};

}  // namespace zelmo
