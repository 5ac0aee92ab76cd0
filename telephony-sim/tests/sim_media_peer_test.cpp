#include "telephony_sim/sim_media_peer.h"

#include "candidate_lines.h"

#include "testing/await.h"
#include "testing/event_loop.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace zelmo::telsim {
namespace {

using zelmo::testing::await;
using zelmo::testing::pumpUntil;

// Two stand-in peers back to back: the caller plays a client that offers, the callee answers.
class SimMediaPeerTest : public ::testing::Test {
protected:
    // With trickle, neither description carries a candidate; the callee gets the caller's one by one
    // and the caller learns the callee's only from its connectivity checks, so audio flows only when
    // the trickled candidates were applied.
    void negotiate(bool trickle) {
        QString offer = await(caller.offer());
        ASSERT_TRUE(offer.contains(QLatin1String("a=candidate:")));
        QStringList trickled;
        if (trickle) {
            offer = withoutCandidates(offer, &trickled);
        }
        QElapsedTimer answering;
        answering.start();
        auto answerTask = callee.answer(offer);
        for (const QString& candidate : trickled) {
            callee.addRemoteCandidate(0, candidate);
        }
        QString answer = await(std::move(answerTask));
        RecordProperty("answer_ms", static_cast<int>(answering.elapsed()));
        ASSERT_TRUE(answer.contains(QLatin1String("a=candidate:")));
        EXPECT_EQ(callee.localDescription(), answer);
        caller.acceptAnswer(trickle ? withoutCandidates(answer) : answer);
    }

    static bool hears(const SimMediaPeer& peer) {
        return pumpUntil([&] { return peer.heardTone(); }, 8000);
    }

    SimMediaPeer caller{880.0};
    SimMediaPeer callee{440.0};
};

class SimMediaPeerNegotiation : public SimMediaPeerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SimMediaPeerNegotiation, CarriesTheTonesBothWays) {
    negotiate(GetParam());
    EXPECT_TRUE(hears(callee));
    EXPECT_TRUE(hears(caller));
    EXPECT_GT(caller.receivedEnergy(), 0.0);
    EXPECT_TRUE(callee.failure().isEmpty()) << callee.failure().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Candidates, SimMediaPeerNegotiation, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Trickled" : "InTheDescriptions"; });

TEST_F(SimMediaPeerTest, SilenceDropsTheEnergyAndCloseStopsTheStream) {
    negotiate(false);
    ASSERT_TRUE(hears(caller));

    callee.setSilent(true);
    EXPECT_TRUE(pumpUntil([&] { return caller.lastRmsDb() < -60.0; }, 5000)) << caller.lastRmsDb();
    const int windows = caller.receivedWindows();
    EXPECT_TRUE(pumpUntil([&] { return caller.receivedWindows() > windows + 2; }));  // still flowing
    callee.setSilent(false);
    EXPECT_TRUE(pumpUntil([&] { return caller.lastRmsDb() > SimMediaPeer::heardThresholdDb; }, 5000));

    callee.close();
    pumpUntil([] { return false; }, 300);  // lets packets already in flight arrive
    const int afterClose = caller.receivedWindows();
    pumpUntil([] { return false; }, 500);
    EXPECT_LE(caller.receivedWindows(), afterClose + 1);
    const int calleeWindows = callee.receivedWindows();
    callee.setSilent(true);  // after close: ignored
    callee.addRemoteCandidate(0, QStringLiteral("candidate:1 1 UDP 1 127.0.0.1 9 typ host"));
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(callee.receivedWindows(), calleeWindows);
    EXPECT_FALSE(callee.isSilent());
}

// The recording keeps the decoded far-end audio from its start on: the caller's 880 Hz tone at 16 kHz.
TEST_F(SimMediaPeerTest, ARecordingKeepsWhatArrivesFromItsStart) {
    negotiate(false);
    ASSERT_TRUE(hears(callee));
    EXPECT_TRUE(callee.recordedPcm().empty()) << "kept before the recording started";
    // Two seconds of the call go by unrecorded, more than the late hand-over below may carry over.
    pumpUntil([] { return false; }, 2000);

    QElapsedTimer recording;
    recording.start();
    callee.startRecording();
    pumpUntil([] { return false; }, 1000);
    callee.close();
    // Decoded audio reaches the recording through the event loop, so a loaded machine hands it over
    // late and in bursts: what queued up to a second and a half before the start may count as arriving
    // after it. A recording of the call from its very start would hold two seconds more.
    const double seconds = recording.elapsed() / 1000.0;
    const std::vector<std::int16_t>& pcm = callee.recordedPcm();
    EXPECT_GT(pcm.size(), std::size_t(ToneAudio::kRate / 2));
    EXPECT_LT(pcm.size(), std::size_t(ToneAudio::kRate * (seconds + 1.5)));
    // A sine crosses zero twice a period; the first samples may still be the decoder settling.
    int crossings = 0;
    const std::size_t from = pcm.size() / 4;
    for (std::size_t i = from + 1; i < pcm.size(); ++i) {
        crossings += (pcm[i - 1] < 0) != (pcm[i] < 0) ? 1 : 0;
    }
    const double hz = crossings / 2.0 * ToneAudio::kRate / double(pcm.size() - from);
    EXPECT_NEAR(hz, 880.0, 40.0);
}

TEST_F(SimMediaPeerTest, ClosingBeforeTheAnswerIsReadyFailsIt) {
    const QString offer = await(caller.offer());
    auto answerTask = callee.answer(offer);
    callee.close();
    EXPECT_THROW(await(std::move(answerTask)), std::runtime_error);
    pumpUntil([] { return false; }, 300);  // late engine callbacks find nothing to do
    EXPECT_TRUE(callee.localDescription().isEmpty());
}

TEST_F(SimMediaPeerTest, AnUnusableOfferFailsTheAnswer) {
    EXPECT_THROW(await(callee.answer(QStringLiteral("not a session description"))), std::runtime_error);
    EXPECT_FALSE(callee.failure().isEmpty());
}

}  // namespace
}  // namespace zelmo::telsim
