/*
 * Checks how call quality is worked out, from the MOS formula through the quality classes to a
 * sample read from a WebRTC stats report. The first two tests feed plain numbers to the calculator
 * and the classifier. The later ones build small reports with the stats helper and check which
 * entries the sampler reads, which it passes over and when it gives no sample at all.
 */
#include "ringlane/utils/stats/call_quality_sampler.h"
#include "ringlane/utils/stats/mos_calculator.h"

#include <gtest/gtest.h>

namespace zelmo::ringlane {
namespace {

// Jitter and round trip are in seconds and loss is a fraction, so 0.02, 0.01 and 0.1 mean 20 ms, 1
// % and 100 ms.
struct MosCase {
    double jitter;
    double loss;
    double rtt;
    double mos;
    CallQuality quality;
};

TEST(CallQuality, MosFollowsTheEModel) {
    // With all inputs at 0 the rating R is 93.2, and the MOS is 1 + 0.035 * 93.2 + 0.000007 * 93.2
    // * 33.2 * 6.8 = 4.4093. The expected values are rounded to four decimals, hence a tolerance
    // of half a unit in the last one.
    const MosCase cases[] = {
        {0.02, 0.01, 0.1, 4.2609, CallQuality::excellent},
        {0.03, 0.0, 0.2, 4.1790, CallQuality::good},
        {0.005, 0.02, 0.3, 3.4657, CallQuality::poor},
        {0.1, 1.0, 0.5, 1.0910, CallQuality::bad},
        {0.5, 2.0, 3.0, 1.0910, CallQuality::bad},  // everything clamped
        {0.0, 0.0, 0.05, 4.3849, CallQuality::excellent},
        {-0.1, -0.5, -1.0, 4.4093, CallQuality::excellent},  // negatives count as 0: R = 93.2
    };
    for (const MosCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "jitter " << c.jitter << " loss " << c.loss << " rtt " << c.rtt);
        const double mos = MosCalculator::calculateMos(c.jitter, c.loss, c.rtt);
        EXPECT_NEAR(mos, c.mos, 0.00005);
        EXPECT_EQ(callQualityForMos(mos), c.quality);
    }
}

TEST(CallQuality, ClassBoundariesBelongToTheLowerClassAboveThem) {
    // The top boundary is exclusive and the lower ones are inclusive: exactly 4.2 is only good,
    // while exactly 4.1 is still good, 3.7 still fair and 3.1 still poor. A MOS of 0 stands for no
    // rating, not for a bad one.
    const std::pair<double, CallQuality> cases[] = {
        {4.2001, CallQuality::excellent}, {4.2, CallQuality::good},  {4.1, CallQuality::good},
        {4.0999, CallQuality::fair},      {3.7, CallQuality::fair},  {3.1, CallQuality::poor},
        {3.0999, CallQuality::bad},       {0.0001, CallQuality::bad}, {0.0, CallQuality::unknown},
    };
    for (const auto& [mos, quality] : cases) {
        EXPECT_EQ(callQualityForMos(mos), quality) << mos;
    }
    EXPECT_EQ(toString(CallQuality::fair), QStringLiteral("Fair"));
}

RtcStats stats(const char* id, const char* type, Json values) {
    return RtcStats{QString::fromLatin1(id), QString::fromLatin1(type), 0, std::move(values)};
}

TEST(CallQuality, SampleReadsTheRemoteReportTheLossAndBothLevels) {
    // Loss is 1 / (1 + 99) = 0.01, which together with the remote report's jitter and round trip
    // gives the same MOS as the first row of the table above.
    const RtcStatsReport report{
        stats("ms1", "media-source", {{"kind", "audio"}}),  // no level of its own
        stats("in1", "inbound-rtp",
              {{"kind", "audio"}, {"audioLevel", 0.25}, {"packetsLost", 1}, {"totalPacketsReceived", 99}}),
        stats("out1", "outbound-rtp", {{"kind", "audio"}, {"mediaSourceId", "ms1"}}),
        stats("ms2", "media-source", {{"kind", "audio"}, {"audioLevel", 0.5}}),
        stats("rin1", "remote-inbound-rtp", {{"kind", "audio"}, {"jitter", 0.02}, {"roundTripTime", 0.1}}),
    };
    const auto sample = CallQualitySampler::sample(report);
    ASSERT_TRUE(sample);
    EXPECT_DOUBLE_EQ(sample->jitter, 0.02);
    EXPECT_DOUBLE_EQ(sample->rtt, 0.1);
    EXPECT_NEAR(sample->mos, 4.2609, 0.00005);
    EXPECT_EQ(sample->quality, CallQuality::excellent);
    EXPECT_DOUBLE_EQ(sample->inboundLevel, 0.25);
    // The last media source decides; the outbound report's own source is only a fallback at 0.
    EXPECT_DOUBLE_EQ(sample->outboundLevel, 0.5);
    EXPECT_EQ(sample->toString(),
              QStringLiteral("CallQualityMetrics{jitter: 20ms, rtt: 100ms, mos: %1, quality: Excellent, "
                             "inboundLevel: 25.0%, outboundLevel: 50.0%}")
                  .arg(sample->mos));
}

TEST(CallQuality, SampleNeedsJitterOrRoundTripAndAFullLossPair) {
    // Lost packets without the received count give no loss: the MOS is that of a clean line.
    const RtcStatsReport lossless{
        stats("in1", "inbound-rtp", {{"kind", "audio"}, {"packetsLost", 50}, {"packetsReceived", 50}}),
        stats("rin1", "remote-inbound-rtp", {{"kind", "audio"}, {"jitter", 0.0}, {"roundTripTime", 0.05}}),
    };
    // Had the 50 lost packets counted, the loss would be one half. A round trip alone is enough
    // for a sample, even with jitter at 0.
    const auto sample = CallQualitySampler::sample(lossless);
    ASSERT_TRUE(sample);
    EXPECT_NEAR(sample->mos, 4.3849, 0.00005);

    // Jitter measured on the inbound stream does not stand in for the remote report, so there is
    // no sample here.
    EXPECT_FALSE(CallQualitySampler::sample({stats("in1", "inbound-rtp", {{"kind", "audio"}, {"jitter", 0.03}})}));
    EXPECT_FALSE(CallQualitySampler::sample(
        {stats("rin1", "remote-inbound-rtp", {{"kind", "audio"}, {"jitter", 0}, {"roundTripTime", 0}})}));
    // Reports of another kind are not read.
    EXPECT_FALSE(CallQualitySampler::sample(
        {stats("rin1", "remote-inbound-rtp", {{"kind", "video"}, {"jitter", 0.02}, {"roundTripTime", 0.1}})}));
}

}  // namespace
}  // namespace zelmo::ringlane
