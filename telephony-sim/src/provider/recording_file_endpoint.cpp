/*
 * Serves the audio behind a signed link in three steps: check the link, find the recording, then
 * get its bytes in the format that the file name asked for.
 */
#include "provider/recording_file_endpoint.h"

#include "telephony_sim/provider/recording_library.h"

namespace zelmo::telsim {

QCoro::Task<ProviderResponse> RecordingFileEndpoint::handle(ProviderRequest request) {
    const QString id = request.arguments.value(0);
    // The link is checked before the lookup, so a bad one gets 403 whether or not the recording
    // exists.
    const std::optional<ToneAudio::Format> format = m_library.verify(id, request.arguments.value(1), request.query);
    if (!format) {
        co_return ProviderResponse::error(403, "10010", "Forbidden",
                                          QStringLiteral("The download link is not valid or has expired."));
    }
    const std::optional<RecordingLibrary::Recording> recording = m_library.find(id);
    if (!recording) {
        co_return ProviderResponse::notFound();
    }
    QByteArray audio = m_library.audio(*recording, *format);
    // Empty audio is how the library reports a failed encoding or rendering.
    if (audio.isEmpty()) {
        co_return ProviderResponse::error(500, "10007", "Unexpected error", QStringLiteral("The audio could not be made."));
    }
    co_return ProviderResponse::fileOf(std::move(audio), ToneAudio::contentType(*format));
}

}  // namespace zelmo::telsim
