/*
 * Looks up the recording named in the path and describes it with one freshly signed link per
 * format, which RecordingFileEndpoint checks when the client follows it.
 */
#include "provider/recording_endpoint.h"

#include "telephony_sim/provider/recording_library.h"

namespace zelmo::telsim {

QCoro::Task<ProviderResponse> RecordingEndpoint::handle(ProviderRequest request) {
    // A missing argument becomes an empty id, which find() refuses like an unknown one.
    const std::optional<RecordingLibrary::Recording> recording = m_library.find(request.arguments.value(0));
    if (!recording) {
        co_return ProviderResponse::notFound();
    }
    // The origin is asked for on each request, since the port is known only once the API listens.
    const auto link = [this, &recording](ToneAudio::Format format) {
        return (m_origin() + m_library.signedPath(recording->id, format)).toStdString();
    };
    co_return ProviderResponse::data(
        Json{{"id", recording->id.toStdString()},
             {"record_type", "recording"},
             {"status", "completed"},
             {"call_control_id", recording->callControlId.isEmpty() ? Json(nullptr) : Json(recording->callControlId.toStdString())},
             {"duration_millis", recording->durationMs},
             {"download_urls", {{"wav", link(ToneAudio::Format::wav)}, {"mp3", link(ToneAudio::Format::mp3)}}},
             {"created_at", recording->createdAt.toUTC().toString(Qt::ISODateWithMs).toStdString()}});
}

}  // namespace zelmo::telsim
