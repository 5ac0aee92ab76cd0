#pragma once

#include <QString>

namespace zelmo {

// A softphone credential as provisioning answers it; each field is empty when the reply lacks it.
struct SipCredential {
    QString credentialId;
    QString sipUsername;
};

}  // namespace zelmo
