/*
 * Creates a fixed set of labels and pills once, then rewrites them from a profile on each
 * setProfile() call, so nothing is rebuilt when the presence changes. No copy of the profile is
 * kept: the getters read their answers back from the widgets. The pills wrap and two of the labels
 * break lines, so the height depends on the width, which the WidthAwareBox base takes care of.
 */
#include "features/auth/presentation/widgets/account_summary.h"

#include "core/theme/style_role.h"
#include "core/theme/theme_colors.h"
#include "core/utils/phone/phone.h"
#include "features/auth/domain/profile.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_pill.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/shell/profile_avatar.h"
#include "shared/widgets/typography.h"
#include "shared/widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kAvatarSize = 64;

}  // namespace

// Members are initialised in the order the header declares them, so m_pills has to stay declared
// before the pills that take it as their parent.
AccountSummary::AccountSummary(QWidget* parent)
    : WidthAwareBox(parent), m_avatar(new ProfileAvatar(kAvatarSize, ThemeColors::tint(Tone::Info), AppColors::info(), this)), m_name(new PlainLabel({}, this)),
      m_email(new PlainLabel({}, this)), m_pills(new QWidget(this)), m_role(new AppPill({}, AppColors::info(), {}, false, m_pills)),
      m_presence(new AppPill({}, AppColors::info(), {}, false, m_pills)),
      m_extension(new AppPill({}, AppColors::special(), {}, false, m_pills)),
      m_softphone(new AppPill({}, AppColors::success(), {}, false, m_pills)), m_numberLine(new PlainLabel({}, this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(18);
    row->addWidget(m_avatar, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    m_name->setFont(Typography::title());
    m_name->setWordWrap(true);
    m_email->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Typography::setMuted(m_email);
    auto* pillRow = new WrapLayout(8, m_pills);
    pillRow->setContentsMargins(0, 0, 0, 0);
    // The pills are laid out in the order they were created, which pillLabels() relies on; change
    // both orders together.
    for (AppPill* pill : {m_role, m_presence, m_extension, m_softphone}) {
        pillRow->addWidget(pill);
    }
    m_numberLine->setWordWrap(true);
    column->addWidget(m_name);
    column->addWidget(m_email);
    column->addSpacing(8);
    column->addWidget(m_pills);
    column->addSpacing(8);
    column->addWidget(m_numberLine);
    row->addLayout(column, 1);
}

// Can be called any number of times. Each branch sets every property that its counterpart sets, so
// nothing of the previous profile remains.
void AccountSummary::setProfile(const Profile& profile) {
    m_avatar->setPerson(profile.fullName(), profile.avatarUrl());
    m_name->setText(profile.fullName());
    m_email->setText(profile.email());

    const AgentPresence presence = profile.presence();
    m_role->setLabel(profile.role().label(), AppColors::info());
    m_presence->setLabel(presence.label(), presence.color(), MaterialIcons::icon(presence.icon()));
    const std::optional<QString>& extension = profile.extension();
    // A missing and an empty extension are treated alike: "204" gives the pill "Ext 204", while an
    // empty one hides the pill instead of showing a bare "Ext".
    const bool hasExtension = extension && !extension->isEmpty();
    m_extension->setLabel(hasExtension ? QStringLiteral("Ext ") + *extension : QString(), AppColors::special());
    m_extension->setVisible(hasExtension);
    if (profile.hasSoftphone()) {
        m_softphone->setLabel(QStringLiteral("Softphone provisioned"), AppColors::success());
    } else {
        m_softphone->setLabel(QStringLiteral("No softphone credential"), AppColors::warning());
    }

    // The assigned number's id decides which sentence appears; the phone number is only formatted
    // into the first one.
    if (profile.assignedNumberId()) {
        m_numberLine->setText(QStringLiteral("Inbound calls to ") + Phone::format(profile.phoneNumber()) +
                              QStringLiteral(" ring on your softphone."));
        Typography::setMuted(m_numberLine);
        m_numberLine->setStyleSheet(QString());  // re-polishes with the muted role
    } else {
        m_numberLine->setText(QStringLiteral("No number is assigned to you. You can dial out on a shared caller ID but "
                                             "cannot receive inbound calls."));
        // The muted role goes before the warning colour is set, mirroring the other branch, which
        // drops the style sheet when it returns to the muted look.
        StyleRoles::clear(m_numberLine);
        Typography::setTextColor(m_numberLine, AppColors::warning());
    }
}

QStringList AccountSummary::pillLabels() const {
    QStringList labels;
    // Direct children come back in creation order, which is also the order on screen.
    for (const AppPill* pill : m_pills->findChildren<AppPill*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Visibility is asked relative to the pill container, so the answer is right even while
        // the page itself is not shown; isVisible() would then be false for every pill.
        if (pill->isVisibleTo(m_pills)) {
            labels.append(pill->label());
        }
    }
    return labels;
}

QString AccountSummary::name() const { return m_name->text(); }

QString AccountSummary::numberLine() const { return m_numberLine->text(); }

}  // namespace zelmo
