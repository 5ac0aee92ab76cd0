#pragma once

#include "telephony_sim/provider/provider_endpoint.h"

namespace zelmo::telsim {

class RecordingLibrary;

// GET /recording_files/:id/:file: a recording's audio ("audio.wav" as audio/wav, "audio.mp3" as
// audio/mpeg) behind the signed link RecordingEndpoint hands out; no API key, like the provider's
// storage links. A forged or expired link gets 403, an unknown recording 404.
class RecordingFileEndpoint final : public ProviderEndpoint {
public:
    explicit RecordingFileEndpoint(RecordingLibrary& library) : m_library(library) {}

    QString method() const override { return QStringLiteral("GET"); }
    QString route() const override { return QStringLiteral("/recording_files/:id/:file"); }
    bool needsKey() const override { return false; }
    QCoro::Task<ProviderResponse> handle(ProviderRequest request) override;

private:
    RecordingLibrary& m_library;
};

}  // namespace zelmo::telsim
