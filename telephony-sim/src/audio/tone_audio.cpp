/*
 * Makes 16-bit mono PCM, either speech-like syllables drawn from a seed or a plain sine, and turns
 * PCM into WAV or MP3 bytes with a GStreamer pipeline. render() passes the seeded conversation to
 * encode(), which queues the whole PCM as one buffer, runs the pipeline to its end and gathers the
 * file through a pad probe before the fakesink. The probe writes from a streaming thread into a
 * local of encode(), so the pipeline has to stop before that local goes.
 */
#include "telephony_sim/audio/tone_audio.h"

#include "telephony_sim/audio/seeded_random.h"

#include <gst/gst.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

namespace zelmo::telsim {
namespace {

constexpr int kRate = ToneAudio::kRate;

int samplesOf(int ms) {
    // Multiplying first keeps the loss below one sample; ms * kRate has to fit in an int.
    return ms * kRate / 1000;
}

// One syllable: a voiced tone (fundamental and two harmonics) under a smooth rise and fall.
void addSyllable(std::vector<std::int16_t>& pcm, std::size_t from, int length, double hz) {
    constexpr double kPeak = 0.22 * 32767;
    // The second condition cuts a syllable off at the end of the buffer, so the last one may stop
    // before its fall is over.
    for (int i = 0; i < length && from + i < pcm.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Half a sine period: 0 at the start, 1 in the middle and near 0 at the end, so syllables
        // join the silence around them without a click.
        const double envelope = std::sin(std::numbers::pi * i / length);
        const double phase = 2 * std::numbers::pi * hz * t;
        const double wave = std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.25 * std::sin(3 * phase);
        // 1.75 is 1 + 0.5 + 0.25, more than the three sines can reach together, so a sample stays
        // within kPeak (about 7208) and fits 16 bits.
        pcm[from + i] = static_cast<std::int16_t>(kPeak * envelope * wave / 1.75);
    }
}

// Two voices taking turns, with silence wherever no syllable is written. Each draw moves the
// shared generator on, so adding, removing or reordering one changes the audio that existing seeds
// give. A duration shorter than the opening pause (150 to 500 ms) comes out silent.
std::vector<std::int16_t> conversation(const QByteArray& seed, std::chrono::milliseconds duration) {
    SeededRandom random(seed);
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(samplesOf(static_cast<int>(duration.count()))), 0);
    // Braced initialisers are evaluated left to right, so the lower voice is drawn first on any
    // compiler.
    const int voices[2] = {random.between(120, 160), random.between(190, 250)};
    std::size_t at = static_cast<std::size_t>(samplesOf(random.between(150, 500)));
    int speaker = random.between(0, 1);
    while (at < pcm.size()) {
        for (int syllables = random.between(2, 7); syllables > 0 && at < pcm.size(); --syllables) {
            const int length = samplesOf(random.between(110, 330));
            // Varies the pitch around the speaker's own: a 120 Hz voice drawn with 85 sounds at
            // 102 Hz.
            addSyllable(pcm, at, length, voices[speaker] * random.between(85, 125) / 100.0);
            at += static_cast<std::size_t>(length + samplesOf(random.between(40, 140)));
        }
        // The pause between turns comes on top of the 40 to 140 ms gap after the last syllable.
        at += static_cast<std::size_t>(samplesOf(random.between(250, 1100)));
        // Three of the four values pass the turn to the other voice; on 0 the same speaker goes
        // on.
        if (random.between(0, 3) != 0) {
            speaker = 1 - speaker;
        }
    }
    return pcm;
}

// The encoder's output as a file: byte-stream muxers rewrite their header at the end (after a new
// segment that starts at 0), so every buffer goes where the current segment puts it.
struct Output {
    QByteArray bytes;
    qint64 cursor = 0;
};

// Runs on the pipeline's streaming thread for each buffer and downstream event at the sink. With
// 1000 bytes written, a byte segment starting at 0 moves the cursor back, and a 44-byte buffer
// then replaces bytes 0 to 43 while the size stays 1000.
GstPadProbeReturn collect(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* output = static_cast<Output*>(data);
    if (info->type & GST_PAD_PROBE_TYPE_BUFFER) {
        GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        GstMapInfo map;
        if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            const qint64 end = output->cursor + static_cast<qint64>(map.size);
            if (end > output->bytes.size()) {
                output->bytes.resize(end);
            }
            std::memcpy(output->bytes.data() + output->cursor, map.data, map.size);
            output->cursor = end;
            gst_buffer_unmap(buffer, &map);
        }
    } else if (GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info); event && GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
        const GstSegment* segment = nullptr;
        gst_event_parse_segment(event, &segment);
        // A time segment's start is in nanoseconds and is no file position, so it leaves the
        // cursor alone.
        if (segment->format == GST_FORMAT_BYTES) {
            output->cursor = static_cast<qint64>(segment->start);
        }
    }
    return GST_PAD_PROBE_OK;
}

struct PipelineUnref {
    // GStreamer wants an element in the NULL state before its last reference goes; reaching it
    // also ends the streaming threads.
    void operator()(GstElement* pipeline) const {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }
};

}  // namespace

// Blocks the calling thread until the encoder is done, at most 20 seconds. On failure the result
// is empty and the reason goes to error, which may be null; on success error is left untouched.
QByteArray ToneAudio::encode(const std::vector<std::int16_t>& pcm, Format format, QString* error) {
    const auto fail = [error](const QString& problem) {
        if (error) {
            *error = problem;
        }
        return QByteArray();
    };
    gst_init(nullptr, nullptr);
    // sync=false lets the fakesink take data as fast as it is encoded instead of at playing speed.
    const char* description = format == Format::wav
        ? "appsrc name=src format=time ! audioconvert ! wavenc ! fakesink name=sink sync=false"
        : "appsrc name=src format=time ! audioconvert ! lamemp3enc target=bitrate bitrate=32 cbr=true encoding-engine-quality=fast ! xingmux "
          "! fakesink name=sink sync=false";
    GError* parseError = nullptr;
    std::unique_ptr<GstElement, PipelineUnref> pipeline(gst_parse_launch(description, &parseError));
    // gst_parse_launch can report an error and still return a partly built pipeline, so the error
    // decides; the unique_ptr frees whatever came back.
    if (parseError) {
        const QString problem = QString::fromUtf8(parseError->message);
        g_error_free(parseError);
        return fail(QStringLiteral("Cannot build the encoder: %1").arg(problem));
    }
    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline.get()), "src");
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline.get()), "sink");
    GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate", G_TYPE_INT, kRate,
                                        "channels", G_TYPE_INT, 1, "layout", G_TYPE_STRING, "interleaved", nullptr);
    g_object_set(source, "caps", caps, nullptr);
    gst_caps_unref(caps);
    Output output;
    GstPad* pad = gst_element_get_static_pad(sink, "sink");
    // Added before the pipeline starts, so the first segment and the file header are not missed.
    gst_pad_add_probe(pad, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      collect, &output, nullptr);
    gst_object_unref(pad);
    gst_object_unref(sink);

    const gsize size = pcm.size() * sizeof(std::int16_t);
    GstBuffer* buffer = gst_buffer_new_memdup(pcm.data(), size);
    GST_BUFFER_PTS(buffer) = 0;
    GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(pcm.size(), GST_SECOND, kRate);
    GstFlowReturn pushed = GST_FLOW_OK;
    g_signal_emit_by_name(source, "push-buffer", buffer, &pushed);
    // Unlike gst_app_src_push_buffer(), the push-buffer signal does not take over the caller's
    // reference, so it is dropped here.
    gst_buffer_unref(buffer);
    // Queued behind the buffer before playback starts, so the pipeline drains and ends by itself.
    g_signal_emit_by_name(source, "end-of-stream", &pushed);
    gst_object_unref(source);

    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline.get());
    GstMessage* message = gst_bus_timed_pop_filtered(bus, 20 * GST_SECOND,
                                                     static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    gst_object_unref(bus);
    const bool finished = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    // Stands when no message came within the wait; an error message replaces it below.
    QString problem = QStringLiteral("The encoder did not finish in time");
    if (message && !finished) {
        GError* failure = nullptr;
        gst_message_parse_error(message, &failure, nullptr);
        problem = QString::fromUtf8(failure->message);
        g_error_free(failure);
    }
    if (message) {
        gst_message_unref(message);
    }
    pipeline.reset();  // stops the streaming threads before `output` goes
    return finished ? output.bytes : fail(problem);
}

QByteArray ToneAudio::render(const QByteArray& seed, std::chrono::milliseconds duration, Format format, QString* error) {
    return encode(conversation(seed, duration), format, error);
}

std::vector<std::int16_t> ToneAudio::sine(double hz, std::chrono::milliseconds duration) {
    constexpr double kPeak = 0.5 * 32767;
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(samplesOf(static_cast<int>(duration.count()))));
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        pcm[i] = static_cast<std::int16_t>(kPeak * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / kRate));
    }
    return pcm;
}

std::chrono::seconds ToneAudio::lengthFor(const QByteArray& seed) {
    // The suffix gives the length a random stream of its own, apart from the one conversation()
    // draws from for the same seed.
    SeededRandom random(seed + QByteArrayLiteral("#length"));
    return std::chrono::seconds(random.between(15, 180));
}

QByteArray ToneAudio::contentType(Format format) {
    return format == Format::wav ? QByteArrayLiteral("audio/wav") : QByteArrayLiteral("audio/mpeg");
}

QString ToneAudio::extension(Format format) {
    return format == Format::wav ? QStringLiteral("wav") : QStringLiteral("mp3");
}

}  // namespace zelmo::telsim
