#pragma once

#include "telephony_sim/provider/provider_endpoint.h"

#include <functional>

namespace zelmo::telsim {

class RecordingLibrary;

// GET /v2/recordings/:id: {"data": {"id", "record_type": "recording", "status": "completed",
// "call_control_id", "duration_millis", "download_urls": {"wav", "mp3"}, "created_at"}} with
// absolute, signed download links on this port; an unknown id gets 404.
class RecordingEndpoint final : public ProviderEndpoint {
public:
    // `origin` gives "http://127.0.0.1:<port>" of the API once it listens.
    RecordingEndpoint(RecordingLibrary& library, std::function<QString()> origin)
        : m_library(library), m_origin(std::move(origin)) {}

    QString method() const override { return QStringLiteral("GET"); }
    QString route() const override { return QStringLiteral("/v2/recordings/:id"); }
    QCoro::Task<ProviderResponse> handle(ProviderRequest request) override;

private:
    RecordingLibrary& m_library;
    std::function<QString()> m_origin;
};

}  // namespace zelmo::telsim
