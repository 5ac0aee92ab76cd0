#pragma once

#include "outbound/provider_http_client.h"

#include <QCoroTask>
#include <QString>

namespace zelmo::gateway {

// The provider operations behind the softphone's functions. A provider answer other than the ones
// expected is a 502 FunctionFailure, and no answer at all an OutboundError (also 502), so the
// caller writes nothing. Tokens and keys are never logged.
class TelephonyProvider {
public:
    struct Token {
        QString token;
        qint64 expiresAt = 0;  // Unix seconds, from the token's own "exp"
    };

    // A recording's audio as the provider serves it.
    struct RecordingAudio {
        QByteArray bytes;
        QByteArray contentType;  // "audio/mpeg" or "audio/wav"
        QString format;          // "mp3" or "wav"
    };

    // Recordings fetched from the provider are at most this large.
    static constexpr qint64 kMaxRecordingBytes = 100LL * 1024 * 1024;

    explicit TelephonyProvider(ProviderHttpClient& client) : m_client(client) {}

    // A login token for the credential; a credential the provider does not know (or has revoked)
    // is a 400 "credential_not_found".
    QCoro::Task<Token> mintToken(QString credentialId);
    // True when the leg was ended, false when it had already ended (the provider no longer knows it,
    // 404, or refuses it as ended, 422). Any other answer, or none, is a 502 "Telnyx could not end the
    // call. Try again.".
    QCoro::Task<bool> hangup(QString callControlId);
    // True when the leg went to voicemail, false when it had already ended.
    QCoro::Task<bool> sendToVoicemail(QString callControlId);
    // Records the leg (MP3, one channel) until it ends; true when recording, false when it had ended.
    QCoro::Task<bool> startRecording(QString callControlId);
    // The audio of a recording the provider keeps: its metadata, then the file it links to (MP3
    // preferred). A recording the provider does not know is a 404 "recording_unavailable"; any other
    // refusal, a link that is not audio, or a file above kMaxRecordingBytes a 502.
    QCoro::Task<RecordingAudio> recordingAudio(QString recordingId);

    // The "exp" claim of a JWT-shaped token (read, not verified); 0 when it has none.
    static qint64 expiryOf(const QByteArray& token);

private:
    QCoro::Task<bool> callAction(QString callControlId, QString action, Json body);

    ProviderHttpClient& m_client;
};

}  // namespace zelmo::gateway
