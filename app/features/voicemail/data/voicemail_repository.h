#pragma once

#include "features/voicemail/domain/voicemail.h"

#include "base/clock.h"
#include "supabase/subscription.h"
#include "supabase/supabase_client.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <vector>

namespace zelmo {

// The voicemail mailbox on the backend. Backend and edge-function errors leave as the client raised
// them; only this class's own checks of a reply throw AppFailure.
class VoicemailRepository {
public:
    explicit VoicemailRepository(supabase::SupabaseClient& client, Clock& clock = Clock::system())
        : m_client(client), m_clock(clock) {}

    // The live list of every message the user may read, newest first, however many there are (see
    // VoicemailMailboxWatch). A malformed row reports its RowTypeError instead of a list. Cancel or
    // destroy the subscription to stop.
    supabase::Subscription watch(std::function<void(std::vector<Voicemail>)> onData,
                                 std::function<void(std::exception_ptr)> onError) const;

    // Each status change updates the message, then writes its audit event; a failed update writes no
    // event. An update that matches no row still writes the event.
    QCoro::Task<> markRead(QString id);
    QCoro::Task<> setCompleted(QString id);
    QCoro::Task<> archive(QString id);

    // Asks the backend to transcribe and analyse the message again; a reply carrying an "error" throws
    // AppFailure with that text.
    QCoro::Task<> retryProcessing(QString id);
    // A short-lived link to the message's audio. A reply without a text "url" throws AppFailure with
    // its "error" text, or "Playback unavailable" when it has none or is not an object.
    QCoro::Task<QString> playbackUrl(QString id);

private:
    QCoro::Task<> _event(QString id, QString eventType);
    QCoro::Task<> change(QString id, Json values, QString eventType);
    QString now() const;

    supabase::SupabaseClient& m_client;
    Clock& m_clock;
};

}  // namespace zelmo
