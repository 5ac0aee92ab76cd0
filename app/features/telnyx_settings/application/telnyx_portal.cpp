/*
 * Builds the portal's page addresses from one base address fixed at compile time.
 */
#include "features/telnyx_settings/application/telnyx_portal.h"

#ifndef ZELMO_TELEPHONY_PORTAL_URL
#define ZELMO_TELEPHONY_PORTAL_URL ""
#endif

namespace zelmo {
namespace {

QUrl page(const QString& fragment) {
    QUrl url(QString::fromUtf8(ZELMO_TELEPHONY_PORTAL_URL), QUrl::StrictMode);
    // The route goes after the '#', replacing a fragment the base address may already carry.
    url.setFragment(fragment);
    return url;
}

}  // namespace

QUrl TelnyxPortal::paymentPage() { return page(QStringLiteral("/billing/payment")); }

QUrl TelnyxPortal::paymentHistoryPage() { return page(QStringLiteral("/billing/payment-history")); }

}  // namespace zelmo
