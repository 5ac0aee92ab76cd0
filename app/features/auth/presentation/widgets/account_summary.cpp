#include "features/auth/presentation/widgets/account_summary.h"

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
constexpr QRgb kAvatarDisc = 0xFFDBEAFE;  // light blue
constexpr QRgb kAvatarInitials = 0xFF1D4ED8;

}  // namespace

AccountSummary::AccountSummary(QWidget* parent)
    : WidthAwareBox(parent), m_avatar(new ProfileAvatar(kAvatarSize, QColor(kAvatarDisc), QColor(kAvatarInitials), this)), m_name(new PlainLabel({}, this)),
      m_email(new PlainLabel({}, this)), m_pills(new QWidget(this)), m_pillRow(new WrapLayout(8, m_pills)),
      m_numberLine(new PlainLabel({}, this)) {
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
    m_pillRow->setContentsMargins(0, 0, 0, 0);
    m_numberLine->setWordWrap(true);
    column->addWidget(m_name);
    column->addWidget(m_email);
    column->addSpacing(8);
    column->addWidget(m_pills);
    column->addSpacing(8);
    column->addWidget(m_numberLine);
    row->addLayout(column, 1);
}

void AccountSummary::setProfile(const Profile& profile) {
    m_avatar->setPerson(profile.fullName(), profile.avatarUrl());
    m_name->setText(profile.fullName());
    m_email->setText(profile.email());

    while (QLayoutItem* item = m_pillRow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const AgentPresence presence = profile.presence();
    m_pillRow->addWidget(new AppPill(profile.role().label(), AppColors::info(), {}, false, m_pills));
    m_pillRow->addWidget(new AppPill(presence.label(), presence.color(), MaterialIcons::icon(presence.icon()), false, m_pills));
    if (const auto& extension = profile.extension(); extension && !extension->isEmpty()) {
        m_pillRow->addWidget(new AppPill(QStringLiteral("Ext ") + *extension, QColor(kExtensionColor), {}, false, m_pills));
    }
    m_pillRow->addWidget(profile.hasSoftphone()
                             ? new AppPill(QStringLiteral("Softphone provisioned"), AppColors::success(), {}, false, m_pills)
                             : new AppPill(QStringLiteral("No softphone credential"), AppColors::warning(), {}, false, m_pills));

    if (profile.assignedNumberId()) {
        m_numberLine->setText(QStringLiteral("Inbound calls to ") + Phone::format(profile.phoneNumber()) +
                              QStringLiteral(" ring on your softphone."));
        Typography::setMuted(m_numberLine);
        m_numberLine->setStyleSheet(QString());  // re-polishes with the muted role
    } else {
        m_numberLine->setText(QStringLiteral("No number is assigned to you. You can dial out on a shared caller ID but "
                                             "cannot receive inbound calls."));
        m_numberLine->setProperty("role", QVariant());
        Typography::setTextColor(m_numberLine, AppColors::warning());
    }
}

QStringList AccountSummary::pillLabels() const {
    QStringList labels;
    for (const AppPill* pill : m_pills->findChildren<AppPill*>(QString(), Qt::FindDirectChildrenOnly)) {
        labels.append(pill->label());
    }
    return labels;
}

QString AccountSummary::name() const { return m_name->text(); }

QString AccountSummary::numberLine() const { return m_numberLine->text(); }

}  // namespace zelmo
