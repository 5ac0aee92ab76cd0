#pragma once

#include "db/pg_connection.h"
#include "functions/edge_function.h"
#include "records/audio_link.h"

namespace zelmo::gateway {

// "get-voicemail-audio" {"voicemail_id"}: a 300 s link to a message's audio, for a message the caller
// may read. Unknown, unreadable and malformed ids are one 404; a message without audio another.
class GetVoicemailAudioFunction final : public EdgeFunction {
public:
    static constexpr const char* kBucket = "voicemail-audio";

    GetVoicemailAudioFunction(PgConnection& connection, const AudioLink& links) : m_connection(connection), m_links(links) {}

    QString name() const override { return QStringLiteral("get-voicemail-audio"); }
    bool requiresUser() const override { return true; }
    QCoro::Task<HttpReply> invoke(FunctionCall call) override;

private:
    PgConnection& m_connection;
    const AudioLink& m_links;
};

}  // namespace zelmo::gateway
