/*
 * Fills a bottom bar with the screens the signed-in role may open. Changes of profile, overrides
 * or address all lead to rebuild(), which replaces the buttons as a whole and then emits
 * destinationsChanged. A click only asks the router to move; the marked button changes when
 * locationChanged comes back.
 */
#include "shell/mobile_nav.h"

#include "features/auth/application/session_controller.h"
#include "features/permissions/application/permission_providers.h"
#include "shell/mobile_nav_destination.h"

#include "routing/router.h"

#include <QHBoxLayout>

namespace zelmo {
namespace {

struct Candidate {
    const char* label;
    const char* path;
    const char* icon;
};

// The order counts: it is the order in the bar, and the first allowed entry is the one marked when
// no path matches.
constexpr Candidate kCandidates[] = {
    {"Phone", "/calling", "phone"},
    {"Contacts", "/contacts", "contacts"},
    {"Messages", "/sms", "chat"},
};

}  // namespace

MobileNav::MobileNav(state::ProviderContainer& container, routing::Router& router, QWidget* parent)
    : QFrame(parent), m_container(container), m_router(router), m_row(new QHBoxLayout(this)) {
    setObjectName(QStringLiteral("mobileNav"));
    setStyleSheet(QStringLiteral("QFrame#mobileNav { background: palette(button); border: none; border-top: 1px solid palette(mid); }"));
    setFixedHeight(68);
    m_row->setContentsMargins(8, 2, 8, 4);
    m_row->setSpacing(4);
    const auto changed = [this](const auto&...) { rebuild(); };
    m_subscriptions.push_back(container.listen(currentProfileProvider, changed));
    m_subscriptions.push_back(container.listen(permissionOverridesProvider, changed));
    connect(&router, &routing::Router::locationChanged, this, &MobileNav::rebuild);
    // This first destinationsChanged comes before anyone can connect to it, so the owner has to
    // ask hasDestinations() itself once.
    rebuild();
}

void MobileNav::rebuild() {
    for (MobileNavDestination* old : std::as_const(m_destinations)) {
        old->hide();
        old->deleteLater();  // may be the one whose click led here
    }
    m_destinations.clear();
    const std::optional<Profile> profile = m_container.read(currentProfileProvider);
    if (profile) {
        const std::optional<RouteOverrides> overrides = m_container.read(permissionOverridesProvider);
        // Pointers into the constant table, so they stay valid and can be compared by address
        // below.
        QList<const Candidate*> allowed;
        for (const Candidate& candidate : kCandidates) {
            if (canAccess(QString::fromLatin1(candidate.path), profile->role(), overrides)) {
                allowed << &candidate;
            }
        }
        const QString location = m_router.currentLocation().path();
        const auto exact = std::find_if(allowed.cbegin(), allowed.cend(),
                                        [&](const Candidate* c) { return location == QLatin1String(c->path); });
        // At an address that is none of the allowed paths the first one is marked. With none
        // allowed value(0) gives null, and the loop has nothing to do.
        const Candidate* selected = exact != allowed.cend() ? *exact : allowed.value(0);
        for (const Candidate* candidate : std::as_const(allowed)) {
            auto* destination = new MobileNavDestination(QString::fromLatin1(candidate->path),
                                                         QString::fromLatin1(candidate->label),
                                                         QString::fromLatin1(candidate->icon), candidate == selected, this);
            connect(destination, &QAbstractButton::clicked, this,
                    [this, path = destination->path()] { m_router.go(path); });
            m_row->addWidget(destination);
            m_destinations << destination;
        }
    }
    // Sent after each rebuild, also when the entries are the same or the profile is gone.
    emit destinationsChanged();
}

}  // namespace zelmo
