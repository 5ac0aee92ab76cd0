#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <vector>

namespace zelmo::telsim {

// Demo audio that sounds like a conversation from afar: two voices taking turns, each a run of
// short tone "syllables" with gaps, and pauses between the turns. The same seed always gives the same
// audio, so a recording fetched twice is the same file. Mono, 16 kHz; encoded by GStreamer (wavenc,
// or lamemp3enc with a Xing header so players know the length before reading it all).
class ToneAudio {
public:
    enum class Format { wav, mp3 };

    // The sample rate of every PCM this class takes or makes.
    static constexpr int kRate = 16000;

    // `duration` of audio for `seed`; empty (with `error` set) when the encoder failed.
    static QByteArray render(const QByteArray& seed, std::chrono::milliseconds duration, Format format,
                             QString* error = nullptr);
    // A steady sine of `hz` at kRate, as a caller's media sends it.
    static std::vector<std::int16_t> sine(double hz, std::chrono::milliseconds duration);
    // Mono 16-bit `pcm` at kRate, encoded; empty (with `error` set) when the encoder failed.
    static QByteArray encode(const std::vector<std::int16_t>& pcm, Format format, QString* error = nullptr);
    // The length a demo recording named `seed` has: 15 to 180 s, fixed by the seed.
    static std::chrono::seconds lengthFor(const QByteArray& seed);
    static QByteArray contentType(Format format);
    static QString extension(Format format);
};

}  // namespace zelmo::telsim
