/*
 * Reads the backend's login token reply. Only the token is required; other absent keys fall back
 * to a default or stay empty.
 */
#include "features/softphone/domain/webrtc_credentials.h"

#include "core/data/row_reader.h"

#include <algorithm>

namespace zelmo {
namespace {

constexpr double kLongestLifetime = 86400;

}  // namespace

WebrtcCredentials WebrtcCredentials::fromReply(const Json& reply) {
    const RowReader row(reply, QStringLiteral("get-webrtc-token"));
    WebrtcCredentials credentials;
    credentials.token = row.requiredText("token");
    // Without the key the default of 600 stays. A value of -5 becomes 0, 90.7 becomes 90 and
    // 100000 becomes 86400.
    if (const auto expiresIn = row.decimal("expires_in")) {
        // Clamped before the conversion: a huge lifetime must not overflow the integer.
        credentials.expiresIn = static_cast<qint64>(std::clamp(*expiresIn, 0.0, kLongestLifetime));
    }
    credentials.callerIdName = row.text("caller_id_name").value_or(QString());
    credentials.callerIdNumber = row.text("caller_id_number");
    credentials.canReceiveInbound = row.boolean("can_receive_inbound").value_or(false);
    return credentials;
}

}  // namespace zelmo
