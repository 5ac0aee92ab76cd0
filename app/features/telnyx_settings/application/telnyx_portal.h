#pragma once

#include <QUrl>

namespace zelmo {

// Pages of the provider's billing portal. Its address is a build setting (the local stand-in's
// portal page in development).
class TelnyxPortal {
public:
    TelnyxPortal() = delete;

    static QUrl paymentPage();
    static QUrl paymentHistoryPage();
};

}  // namespace zelmo
