/*
 * Answers a softphone's login request in three steps: the store gives the caller's line, the
 * provider mints a token for that line's credential, and the reply joins the token with its
 * remaining lifetime and the caller ID. The line is read first, so a caller without a credential
 * gets a 400 and the provider is not asked.
 */
#include "calls/get_webrtc_token_function.h"

#include <algorithm>

namespace zelmo::gateway {
namespace {

// A token never counts as living longer than a day, whatever it claims.
constexpr qint64 kMaxLifetimeSeconds = 86400;

}  // namespace

QCoro::Task<HttpReply> GetWebrtcTokenFunction::invoke(FunctionCall call) {
    const Json line = m_store.softphoneLine(call.identity);
    if (!line["credential_id"].is_string()) {
        co_return error(400, "no_credential",
                        QStringLiteral("No softphone credential has been provisioned for you. A super admin needs to "
                                       "provision one before you can place calls."));
    }
    QCoro::Task<TelephonyProvider::Token> minting =
        m_provider.mintToken(QString::fromStdString(line["credential_id"].get<std::string>()));
    const TelephonyProvider::Token minted = co_await std::move(minting);
    // The token's expiry is an absolute time, the reply's a number of seconds left: 3600 ahead
    // gives 3600, one already past gives 0 instead of a negative number, and 200000 gives 86400.
    const qint64 expiresIn = std::clamp<qint64>(minted.expiresAt - m_clock.now().toSecsSinceEpoch(), 0, kMaxLifetimeSeconds);
    Json reply{{"token", minted.token.toStdString()},
               {"expires_in", expiresIn},
               {"caller_id_name", line["caller_id_name"]},
               {"caller_id_number", line["caller_id_number"]},
               {"can_receive_inbound", line["can_receive_inbound"]}};
    // A line without a number drops the key rather than sending null; caller_id_name is passed on
    // even when null.
    if (reply["caller_id_number"].is_null()) {
        reply.erase("caller_id_number");
    }
    co_return HttpReply::json(200, reply);
}

}  // namespace zelmo::gateway
