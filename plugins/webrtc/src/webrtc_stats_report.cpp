/*
 * Converts the nested GstStructure of webrtcbin statistics into a CBOR array of reports with the
 * standard WebRTC field names. The entries are walked several times because they refer to each
 * other by id and a referenced entry may come later: first the streams without packets are found,
 * then they and their dependants are dropped, then selected pairs and codec clock rates are
 * collected. Only after that is each report built from the field table and completed according to
 * its type. Reports for the local media sources, made from the supplied levels, come last.
 */
#include "plugins/webrtc_stats_report.h"

#include <QCborMap>
#include <QSet>

#include <map>

#include <utility>
#include <vector>

namespace zelmo::plugins {
namespace {

using FieldNames = std::vector<std::pair<const char*, const char*>>;

// webrtcbin's field names per report type, and the standard names they are reported under.
const FieldNames& fieldsOf(const QString& type) {
    // Static because the function returns a reference, which has to stay valid after the call,
    // also for a type without a row.
    static const FieldNames none;
    // Built once, on the first call. To report another plain field, add its pair here: fromGst()
    // copies whatever is listed, provided scalar() can convert its type.
    static const std::map<QString, FieldNames> fields{
        {QStringLiteral("inbound-rtp"),
         {{"ssrc", "ssrc"}, {"kind", "kind"}, {"packets-received", "packetsReceived"}, {"packets-lost", "packetsLost"},
          {"packets-discarded", "packetsDiscarded"}, {"jitter", "jitter"}, {"bytes-received", "bytesReceived"}, {"codec-id", "codecId"},
          {"transport-id", "transportId"}, {"remote-id", "remoteId"}}},
        {QStringLiteral("outbound-rtp"),
         {{"ssrc", "ssrc"}, {"kind", "kind"}, {"packets-sent", "packetsSent"}, {"bytes-sent", "bytesSent"}, {"codec-id", "codecId"},
          {"transport-id", "transportId"}, {"remote-id", "remoteId"}}},
        {QStringLiteral("remote-inbound-rtp"),
         {{"ssrc", "ssrc"}, {"kind", "kind"}, {"packets-lost", "packetsLost"}, {"fraction-lost", "fractionLost"},
          {"round-trip-time", "roundTripTime"}, {"local-id", "localId"}, {"codec-id", "codecId"}, {"transport-id", "transportId"}}},
        {QStringLiteral("remote-outbound-rtp"),
         {{"ssrc", "ssrc"}, {"local-id", "localId"}, {"codec-id", "codecId"}, {"transport-id", "transportId"}}},
        {QStringLiteral("candidate-pair"), {{"local-candidate-id", "localCandidateId"}, {"remote-candidate-id", "remoteCandidateId"}}},
        {QStringLiteral("local-candidate"),
         {{"address", "address"}, {"port", "port"}, {"protocol", "protocol"}, {"candidate-type", "candidateType"}, {"priority", "priority"},
          {"transport-id", "transportId"}}},
        {QStringLiteral("transport"), {{"selected-candidate-pair-id", "selectedCandidatePairId"}}},
        {QStringLiteral("codec"),
         {{"payload-type", "payloadType"}, {"clock-rate", "clockRate"}, {"channels", "channels"}, {"mime-type", "mimeType"},
          {"sdp-fmtp-line", "sdpFmtpLine"}}},
        {QStringLiteral("peer-connection"), {{"data-channels-opened", "dataChannelsOpened"}, {"data-channels-closed", "dataChannelsClosed"}}},
    };
    // Remote candidates share the row of local ones, so a change there affects both. An unknown
    // type gets the empty list, and its report then holds just id, type and timestamp.
    const auto it = fields.find(type == QLatin1String("remote-candidate") ? QStringLiteral("local-candidate") : type);
    return it == fields.end() ? none : it->second;
}

// An undefined result means "nothing to report": it is returned for a missing field, an empty
// string, an enum number without a name and an unsupported type. False and 0 are real values and
// are kept.
QCborValue scalar(const GValue* value) {
    if (!value) {
        return {};
    }
    // The fundamental type is needed because each enum is registered as a GType of its own;
    // comparing the exact type with G_TYPE_ENUM would miss them.
    switch (G_TYPE_FUNDAMENTAL(G_VALUE_TYPE(value))) {
    case G_TYPE_BOOLEAN: return bool(g_value_get_boolean(value));
    case G_TYPE_INT: return g_value_get_int(value);
    // Widened first so that the upper half of the range stays positive: an SSRC of 4000000000 does
    // not fit a 32-bit int.
    case G_TYPE_UINT: return qint64(g_value_get_uint(value));
    case G_TYPE_INT64: return qint64(g_value_get_int64(value));
    case G_TYPE_UINT64: return qint64(g_value_get_uint64(value));
    case G_TYPE_DOUBLE: return g_value_get_double(value);
    case G_TYPE_STRING: {
        const gchar* text = g_value_get_string(value);
        return text && *text ? QCborValue(QString::fromUtf8(text)) : QCborValue();
    }
    case G_TYPE_ENUM: {
        // The class reference keeps the enum's value table alive. The nick is copied into a
        // QString before the reference is given back, so the result does not depend on it.
        auto* enumClass = static_cast<GEnumClass*>(g_type_class_ref(G_VALUE_TYPE(value)));
        const GEnumValue* named = g_enum_get_value(enumClass, g_value_get_enum(value));
        const QCborValue out = named ? QCborValue(QString::fromUtf8(named->value_nick)) : QCborValue();
        g_type_class_unref(enumClass);
        return out;
    }
    default: return {};
    }
}

// webrtcbin names the codec as "audio/OPUS"; the standard name is "audio/opus".
QString mimeType(const QString& gstMimeType) {
    return gstMimeType.compare(QLatin1String("audio/OPUS"), Qt::CaseInsensitive) == 0 ? QStringLiteral("audio/opus") : gstMimeType;
}

void addLevel(QCborMap& report, const WebRtcAudioLevel& level) {
    report.insert(QStringLiteral("audioLevel"), level.audioLevel());
    report.insert(QStringLiteral("totalAudioEnergy"), level.totalAudioEnergy());
    report.insert(QStringLiteral("totalSamplesDuration"), level.totalSamplesDuration());
}

// webrtcbin reports every remote source of its session as a received stream, also one that has
// only sent control reports: a receive-only peer, or one whose first reports went out before its
// audio did (its sending source then has another id). Such a stream carries no audio, and is left
// out with what refers to it, as a standard receiver never lists a stream it has not received.
bool isUnreceivedStream(const GstStructure* entry) {
    // A stream without a "packets-received" field counts as unreceived too: scalar() gives
    // undefined for it, and toInteger() turns that into 0.
    return scalar(gst_structure_get_value(entry, "type")).toString() == QLatin1String("inbound-rtp") &&
           scalar(gst_structure_get_value(entry, "packets-received")).toInteger() <= 0;
}

}  // namespace

// The vectors hold pointers borrowed from `stats`, so it must stay alive and unchanged during the
// call, and they must not be freed here.
QCborArray WebRtcStatsReport::fromGst(const GstStructure* stats, const Levels& levels) {
    std::vector<const GstStructure*> all;
    QSet<QString> unreceived;
    for (int i = 0; i < gst_structure_n_fields(stats); ++i) {
        const GValue* value = gst_structure_get_value(stats, gst_structure_nth_field_name(stats, i));
        if (value && GST_VALUE_HOLDS_STRUCTURE(value)) {
            all.push_back(gst_value_get_structure(value));
            if (isUnreceivedStream(all.back())) {
                unreceived.insert(QString::fromUtf8(gst_structure_get_string(all.back(), "id")));
            }
        }
    }
    std::vector<const GstStructure*> entries;
    for (const GstStructure* entry : all) {
        const char* id = gst_structure_get_string(entry, "id");
        const char* localId = gst_structure_get_string(entry, "local-id");
        // Drops the unreceived stream itself and any entry whose "local-id" names it. If inbound
        // "A" has 0 packets, a remote-outbound entry with local-id "A" goes as well. This needs
        // the complete set, hence the separate loop.
        if (!unreceived.contains(QString::fromUtf8(id)) && !(localId && unreceived.contains(QString::fromUtf8(localId)))) {
            entries.push_back(entry);
        }
    }
    QSet<QString> selectedPairs;
    std::map<QString, qint64> clockRates; // by codec id
    for (const GstStructure* entry : entries) {
        if (const gchar* pair = gst_structure_get_string(entry, "selected-candidate-pair-id")) {
            selectedPairs.insert(QString::fromUtf8(pair));
        }
        // Keyed by the entry's own id, which is what another entry's "codec-id" refers to.
        if (guint rate = 0; gst_structure_get_uint(entry, "clock-rate", &rate) && gst_structure_get_string(entry, "id")) {
            clockRates[QString::fromUtf8(gst_structure_get_string(entry, "id"))] = rate;
        }
    }
    // An outbound stream can be linked to its source only when there is exactly one. With none or
    // several this stays empty, and "mediaSourceId" is left out below.
    const QString sourceId = levels.sources.size() == 1 ? QStringLiteral("media-source-") + levels.sources.front().streamId : QString();

    QCborArray out;
    // Declared outside the loop on purpose of reuse: an entry without a timestamp leaves it
    // untouched and so takes the previous one's, and the media sources at the end take the last
    // one read. It is 0 if none was found.
    double timestamp = 0;
    for (const GstStructure* entry : entries) {
        const QString id = QString::fromUtf8(gst_structure_get_string(entry, "id"));
        QString type = scalar(gst_structure_get_value(entry, "type")).toString();
        // webrtcbin 1.22 labels its local candidates "remote-candidate" and the other way round;
        // the ids (which the candidate pairs refer to) are right.
        if (id.startsWith(QLatin1String("ice-candidate-local"))) {
            type = QStringLiteral("local-candidate");
        } else if (id.startsWith(QLatin1String("ice-candidate-remote"))) {
            type = QStringLiteral("remote-candidate");
        }
        gst_structure_get_double(entry, "timestamp", &timestamp);
        QCborMap report{{QStringLiteral("id"), id}, {QStringLiteral("type"), type}, {QStringLiteral("timestamp"), timestamp}};
        for (const auto& [gstName, name] : fieldsOf(type)) {
            // An undefined value leaves the key out altogether instead of writing an empty one.
            if (const QCborValue value = scalar(gst_structure_get_value(entry, gstName)); !value.isUndefined()) {
                report.insert(QLatin1String(name), value);
            }
        }
        if (type == QLatin1String("codec")) {
            // Replaces the name the field loop has just copied.
            report.insert(QStringLiteral("mimeType"), mimeType(report.value(QStringLiteral("mimeType")).toString()));
        } else if (type == QLatin1String("inbound-rtp") && levels.inbound) {
            addLevel(report, *levels.inbound);
        } else if (type == QLatin1String("outbound-rtp") && !sourceId.isEmpty()) {
            report.insert(QStringLiteral("mediaSourceId"), sourceId);
        } else if (type == QLatin1String("remote-inbound-rtp")) {
            // The receiver's jitter comes in RTP clock units inside the RTCP receiver report.
            const GstStructure* source = nullptr;
            // Relies on the field loop having put "codecId" into the report already.
            const auto rate = clockRates.find(report.value(QStringLiteral("codecId")).toString());
            guint jitter = 0;
            // gst_structure_get() hands out a copy of the nested structure, which this code owns
            // and has to free.
            if (gst_structure_get(entry, "gst-rtpsource-stats", GST_TYPE_STRUCTURE, &source, nullptr) && source) {
                if (gst_structure_get_uint(source, "rb-jitter", &jitter) && rate != clockRates.end() && rate->second > 0) {
                    // Clock units divided by units per second give seconds: 480 at 48000 Hz
                    // becomes 0.01. Without a known, positive clock rate no jitter is reported.
                    report.insert(QStringLiteral("jitter"), double(jitter) / double(rate->second));
                }
                // Outside the inner condition, so that the copy is also released when no jitter
                // was reported.
                gst_structure_free(const_cast<GstStructure*>(source));
            }
        } else if (type == QLatin1String("candidate-pair") && selectedPairs.contains(id)) {
            // webrtcbin reports only the pair its transport selected, which ICE selects only
            // once nominated and succeeded.
            report.insert(QStringLiteral("selected"), true);
            // Both values follow from the selection and are not read from the entry; a pair that
            // is not selected gets neither key.
            report.insert(QStringLiteral("nominated"), true);
            report.insert(QStringLiteral("state"), QStringLiteral("succeeded"));
        }
        out.append(report);
    }
    for (const Source& source : levels.sources) {
        // The id must be formed exactly like `sourceId` above, or an outbound report's
        // "mediaSourceId" would point to nothing.
        QCborMap report{{QStringLiteral("id"), QStringLiteral("media-source-") + source.streamId},
                        {QStringLiteral("type"), QStringLiteral("media-source")},
                        {QStringLiteral("timestamp"), timestamp},
                        {QStringLiteral("kind"), QStringLiteral("audio")},
                        {QStringLiteral("trackIdentifier"), source.trackId}};
        // A source without a level is still listed, just without the three audio level keys.
        if (source.level) {
            addLevel(report, *source.level);
        }
        out.append(report);
    }
    return out;
}

}  // namespace zelmo::plugins
