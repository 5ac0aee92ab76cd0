/*
 * Keeps four statistic cards in step with two sources, the signed-in profile and the softphone
 * line. Each subscription stores its latest value in a member and then calls refresh(), which
 * redraws from both stored values, so a change of either source gives a consistent picture. The
 * cards are built by the first refresh that has a profile. Later refreshes change only their
 * texts, icons and colours, and while there is no profile the row is hidden, not deleted.
 */
#include "features/dashboard/presentation/dashboard_line_cards.h"

#include "core/utils/phone/phone.h"
#include "features/auth/application/session_controller.h"
#include "features/dashboard/presentation/dashboard_metric_grid.h"
#include "features/softphone/presentation/phone_controls/softphone_line.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/stat_card.h"

#include "routing/router.h"

#include <QVBoxLayout>

namespace zelmo {

// The profile is read in the initialiser list, so m_profile is already set when either listener
// first runs refresh().
DashboardLineCards::DashboardLineCards(state::ProviderContainer& container, routing::Router& router, QWidget* parent)
    : QWidget(parent), m_router(router), m_profile(container.read(currentProfileProvider)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_profileSubscription = container.listen(currentProfileProvider, [this](const std::optional<Profile>& profile) {
        m_profile = profile;
        refresh();
    });
    m_lineSubscription = container.listen(
        softphoneLineProvider,
        [this](const SoftphoneLineState& line) {
            m_line = line;
            refresh();
        },
        true);
}

// Called by refresh() only while m_row is null, so the cards are made once. Values are left empty
// here because refresh() fills them straight afterwards. The extension card gets its icon now, as
// refresh() never sets an accent on it.
void DashboardLineCards::build() {
    const QColor violet = AppColors::sms();
    m_softphone = new StatCard(QStringLiteral("Softphone"), QString(), QIcon(), violet, std::nullopt,
                               [this] { m_router.go(QStringLiteral("/calling")); });
    m_softphone->setObjectName(QStringLiteral("softphoneCard"));
    m_number = new StatCard(QStringLiteral("My number"), QString(), QIcon(), violet);
    m_presence = new StatCard(QStringLiteral("Presence"), QString(), QIcon(), violet);
    m_presence->setObjectName(QStringLiteral("presenceCard"));
    m_extension = new StatCard(QStringLiteral("Extension"), QString(),
                               MaterialIcons::icon(u"dialpad", violet), violet);
    // The number is a long figure: the cards keep the width that shows their icons beside the texts,
    // or go two to a row, rather than cut it.
    m_row = new DashboardMetricGrid({m_softphone, m_number, m_presence, m_extension}, StatCard::kIconWidth);
    layout()->addWidget(m_row);
}

// Calls ring only a softphone that is registered: "available" alone says nothing of a line that is
// reconnecting, failed or was never set up.
QString DashboardLineCards::ringRotationCaption(AgentPresence presence, SoftphoneLineState::Status line) {
    if (presence != AgentPresence::available) {
        return QStringLiteral("Inbound calls skip you");
    }
    // Reached only when the presence is available. The default takes every status other than
    // registered and reconnecting, so a status added to the enum later would read as not
    // connected.
    switch (line) {
    case SoftphoneLineState::Status::registered:
        return QStringLiteral("You are in the ring rotation");
    case SoftphoneLineState::Status::reconnecting:
        return QStringLiteral("Softphone reconnecting: inbound calls skip you until it is back");
    default:
        return QStringLiteral("Softphone not connected: inbound calls skip you");
    }
}

void DashboardLineCards::refresh() {
    // The hidden row keeps its old texts, but the next profile rewrites all four values before the
    // row is shown again.
    if (!m_profile) {
        if (m_row) {
            m_row->hide();
        }
        return;
    }
    if (!m_row) {
        build();
    }
    const bool ready = m_line.status == SoftphoneLineState::Status::registered;
    const QColor lineColor = ready ? AppColors::success() : AppColors::warning();
    m_softphone->setValue(m_line.statusLabel(),
                          ready ? QStringLiteral("Ready to place calls") : QStringLiteral("Tap to open the dialer"));
    m_softphone->setAccent(
        MaterialIcons::icon(ready ? u"wifi_tethering" : u"wifi_tethering_off", lineColor),
        lineColor);

    // Caption and colour follow the assigned number's id, while the figure follows the phone
    // number itself. A profile with a phone number but no assigned id therefore shows that number
    // in the inactive colour, captioned as outbound only.
    const bool hasNumber = m_profile->assignedNumberId().has_value();
    const QColor numberColor = hasNumber ? AppColors::brand() : AppColors::inactive();
    const std::optional<QString>& number = m_profile->phoneNumber();
    m_number->setValue(number ? Phone::format(number) : QStringLiteral("None"),
                       hasNumber ? QStringLiteral("Inbound calls ring here")
                                 : QStringLiteral("Outbound only until a number is assigned"));
    m_number->setAccent(MaterialIcons::icon(u"badge", numberColor), numberColor);

    const AgentPresence presence = m_profile->presence();
    // The caption needs both sources: an available presence on a reconnecting line keeps its own
    // label, yet says that inbound calls skip the user.
    m_presence->setValue(presence.label(), ringRotationCaption(presence, m_line.status));
    m_presence->setAccent(MaterialIcons::icon(presence.icon(), presence.color()), presence.color());

    m_extension->setValue(m_profile->extension().value_or(QStringLiteral("--")));
    m_row->show();
}

}  // namespace zelmo
