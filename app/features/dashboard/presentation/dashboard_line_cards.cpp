#include "features/dashboard/presentation/dashboard_line_cards.h"

#include "core/utils/phone/phone.h"
#include "features/auth/application/session_controller.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/softphone_line.h"
#include "shared/widgets/stat_card.h"
#include "shared/widgets/stat_card_row.h"

#include "routing/router.h"

#include <QVBoxLayout>

namespace zelmo {

DashboardLineCards::DashboardLineCards(state::ProviderContainer& container, routing::Router& router, QWidget* parent)
    : QWidget(parent), m_router(router), m_profile(container.read(currentProfileProvider)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_profileSubscription = container.listen(currentProfileProvider, [this](const std::optional<Profile>& profile) {
        m_profile = profile;
        rebuild();
    });
    m_lineSubscription = container.listen(
        softphoneLineProvider,
        [this](const SoftphoneLineState& line) {
            m_line = line;
            rebuild();
        },
        true);
}

void DashboardLineCards::rebuild() {
    // What the cards show; they are made again only when it changes (not for a profile's last-seen time).
    QStringList shown;
    if (m_profile) {
        shown = {QString::number(int(m_line.status)), m_profile->assignedNumberId().value_or(QString()),
                 m_profile->phoneNumber().value_or(QString()), m_profile->presence().label(),
                 m_profile->extension().value_or(QString())};
    }
    if (m_row && shown == m_shown) {
        return;
    }
    m_shown = shown;
    delete m_row;
    m_row = nullptr;
    if (!m_profile) {
        return;
    }
    const bool ready = m_line.status == SoftphoneLineState::Status::registered;
    const QColor lineColor = ready ? AppColors::success() : AppColors::warning();
    auto* softphone = new StatCard(
        QStringLiteral("Softphone"), m_line.statusLabel(),
        MaterialIcons::icon(ready ? u"wifi_tethering" : u"wifi_tethering_off", lineColor),
        lineColor, ready ? QStringLiteral("Ready to place calls") : QStringLiteral("Tap to open the dialer"),
        [this] { m_router.go(QStringLiteral("/calling")); });
    softphone->setObjectName(QStringLiteral("softphoneCard"));

    const bool hasNumber = m_profile->assignedNumberId().has_value();
    const QColor numberColor = hasNumber ? AppColors::brand() : AppColors::inactive();
    const std::optional<QString>& number = m_profile->phoneNumber();
    auto* myNumber = new StatCard(QStringLiteral("My number"), number ? Phone::format(number) : QStringLiteral("None"),
                                  MaterialIcons::icon(u"badge", numberColor), numberColor,
                                  hasNumber ? QStringLiteral("Inbound calls ring here")
                                            : QStringLiteral("Outbound only until a number is assigned"));

    const AgentPresence presence = m_profile->presence();
    const bool available = presence == AgentPresence::available;
    auto* presenceCard = new StatCard(QStringLiteral("Presence"), presence.label(),
                                      MaterialIcons::icon(presence.icon(), presence.color()), presence.color(),
                                      available ? QStringLiteral("You are in the ring rotation")
                                                : QStringLiteral("Inbound calls skip you"));

    const QColor violet = AppColors::sms();
    auto* extension = new StatCard(QStringLiteral("Extension"), m_profile->extension().value_or(QStringLiteral("--")),
                                   MaterialIcons::icon(u"dialpad", violet), violet);

    m_row = new StatCardRow({softphone, myNumber, presenceCard, extension});
    layout()->addWidget(m_row);
}

}  // namespace zelmo
