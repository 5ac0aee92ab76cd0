#pragma once

#include "base/clock.h"
#include "features/softphone/domain/caller_id_option.h"
#include "features/softphone/domain/inbound_invitation.h"
#include "features/softphone/domain/outbound_intent.h"
#include "features/softphone/domain/webrtc_credentials.h"
#include "shared/providers/app_clock_provider.h"
#include "shared/providers/session_client_provider.h"

#include "state/provider.h"
#include "supabase/subscription.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zelmo {

// The softphone's only way to the backend: telephony tokens, the call-log rows of every call (the
// backend owns them), voicemail hand-off and the caller-ID numbers. Every failure leaves as an
// AppFailure; nothing is retried here. Virtual so that the controller can be tested with a fake.
class SoftphoneRepository {
public:
    explicit SoftphoneRepository(supabase::SupabaseClient* client, Clock& clock = Clock::system())
        : m_client(client), m_clock(clock) {}
    virtual ~SoftphoneRepository() = default;
    SoftphoneRepository(const SoftphoneRepository&) = delete;
    SoftphoneRepository& operator=(const SoftphoneRepository&) = delete;

    virtual QCoro::Task<WebrtcCredentials> mintToken();
    // "from_number" is sent only when given.
    virtual QCoro::Task<OutboundIntent> registerOutboundIntent(QString clientCallId, std::optional<QString> fromNumber,
                                                               QString toNumber);
    // "call_control_id" and "leg_id" are sent only when given.
    virtual QCoro::Task<InboundInvitation> registerInboundInvitation(std::optional<QString> callControlId, QString callId,
                                                                     QString fromNumber, std::optional<QString> legId,
                                                                     QString sessionId, QString toNumber);
    virtual QCoro::Task<> sendToVoicemail(QString callLogId);
    // Closes the call log; "answered_at" goes in UTC, and only when given.
    virtual QCoro::Task<> forceHangup(QString callLogId, std::optional<QDateTime> answeredAt = std::nullopt);
    // Each distinct non-empty status of the call log, in the order first seen, until the subscription
    // ends. Never fails.
    virtual supabase::Subscription watchCallStatus(QString callLogId, std::function<void(const QString&)> onStatus);
    // The user's own active numbers, by number descending.
    virtual QCoro::Task<QList<CallerIdOption>> callerIdOptions(QString userId);

private:
    QCoro::Task<Json> invoke(QString functionName, Json body);

    supabase::SupabaseClient* m_client;
    Clock& m_clock;
};

inline const state::Provider<std::shared_ptr<SoftphoneRepository>> softphoneRepositoryProvider{
    "softphoneRepository",
    [](state::Ref& ref) {
        // The clock is fixed for the run; only a new backend client makes a new repository.
        return std::make_shared<SoftphoneRepository>(ref.watch(sessionClientProvider), *ref.read(appClockProvider));
    }};

}  // namespace zelmo
