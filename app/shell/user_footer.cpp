/*
 * Lays out the avatar and, when there is room, two elided lines of text beside it. Everything
 * except the presence colour is read from the profile once, in the constructor, so a changed name,
 * role or extension needs a new footer, while setPresence can be called at any time.
 */
#include "shell/user_footer.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/plain_tool_tip.h"
#include "shared/widgets/shell/profile_avatar.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zelmo {

UserFooter::UserFooter(const Profile& profile, bool collapsed, QWidget* parent)
    : QWidget(parent), m_avatar(new ProfileAvatar(36, AppColors::onColor(30), AppColors::onColor(), this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(collapsed ? QMargins(0, 12, 0, 14) : QMargins(16, 12, 16, 14));
    row->setSpacing(10);
    m_avatar->setPerson(profile.fullName(), profile.avatarUrl());
    setPresence(profile.presence());
    if (collapsed) {
        // A tooltip guesses markup like a label does; the name is shown as written.
        m_avatar->setToolTip(plainToolTip(profile.fullName()));
        row->addWidget(m_avatar, 0, Qt::AlignHCenter);
        // The collapsed footer ends here and creates no name or role label; the avatar's tooltip
        // carries the name instead.
        return;
    }
    row->addWidget(m_avatar, 0, Qt::AlignVCenter);
    auto* text = new QVBoxLayout;
    text->setSpacing(1);
    auto* name = new ElidedLabel(profile.fullName(), 1, this);
    name->setObjectName(QStringLiteral("footerName"));
    auto* role = new ElidedLabel(roleLine(profile), 1, this);
    role->setObjectName(QStringLiteral("footerRole"));
    text->addWidget(name);
    text->addWidget(role);
    // The stretch gives the text all the width the avatar leaves, which the labels need before
    // they elide.
    row->addLayout(text, 1);
}

void UserFooter::setPresence(AgentPresence presence) { m_avatar->setPresenceColor(presence.color()); }

QString UserFooter::roleLine(const Profile& profile) {
    QString line = profile.role().label();
    // A missing extension and one of blanks only both end up empty and add nothing; " 104 " gives
    // "  -  x104" after the role's label.
    const QString extension = profile.extension().value_or(QString()).trimmed();
    if (!extension.isEmpty()) {
        line += QStringLiteral("  -  x") + extension;
    }
    return line;
}

}  // namespace zelmo
