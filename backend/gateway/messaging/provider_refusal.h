#pragma once

#include "outbound/provider_http_client.h"

#include <QString>

namespace zelmo::gateway {

// What the provider said when it refused a message, fit to show: its first error's detail, else its
// title, with the status.
class ProviderRefusal {
public:
    ProviderRefusal() = delete;
    static QString text(const ProviderReply& reply);
};

}  // namespace zelmo::gateway
