/*
 * Tests event streams between two messengers linked within one process: the producer's channel
 * sits on the platform side, the consumer's on the application side. Listening makes the
 * producer's handler store a sink in the fixture; what the test sends through it comes back into
 * the fixture's lists by way of the consumer's callbacks. Messages need the event loop to arrive,
 * so the tests pump it before they check anything.
 */
#include "engine/binary_messenger.h"
#include "engine/event_channel.h"
#include "testing/event_loop.h"

#include <gtest/gtest.h>

using namespace zelmo::engine;
using zelmo::testing::pumpUntil;

namespace {

class EventChannelTest : public ::testing::Test {
protected:
    EventChannelTest() {
        BinaryMessenger::link(app, platform);
        producer.setStreamHandler(
            [this](const QCborValue& arguments, std::shared_ptr<EventSink> sink) {
                // Throwing refuses the stream: no sink is stored, and the listener gets the
                // error's code through its error callback.
                if (arguments.toString() == QLatin1String("refuse")) {
                    throw ChannelError(QStringLiteral("denied"), QStringLiteral("no stream for you"));
                }
                listenArguments = arguments;
                // Sharing the sink lets a test send after this handler has returned and look at
                // the sink after cancellation. The parameter hides the member, hence this->.
                this->sink = std::move(sink);
            },
            [this] { ++cancellations; });
    }

    // The caller must keep the returned subscription, since destroying it cancels the stream.
    std::unique_ptr<EventSubscription> listen(const QCborValue& arguments = {}) {
        return consumer.listen(
            arguments, [this](const QCborValue& event) { events << event.toInteger(); },
            [this](const ChannelError& error) { errors << error.code(); }, [this] { done = true; });
    }

    // The messengers are declared before the channels that use them, so they are constructed first
    // and destroyed last.
    BinaryMessenger app;
    BinaryMessenger platform;
    EventChannel producer{platform, QStringLiteral("ticks")};
    EventChannel consumer{app, QStringLiteral("ticks")};
    std::shared_ptr<EventSink> sink;
    QCborValue listenArguments;
    QList<qint64> events;
    QStringList errors;
    bool done = false;
    int cancellations = 0;
};

TEST_F(EventChannelTest, DeliversEventsErrorsAndTheEndInOrder) {
    auto subscription = listen(QStringLiteral("fast"));
    ASSERT_TRUE(pumpUntil([&] { return sink != nullptr; }));
    EXPECT_EQ(listenArguments.toString(), QStringLiteral("fast"));

    sink->success(1);
    // An error does not end the stream: the 2 sent after it must still arrive.
    sink->error(ChannelError(QStringLiteral("hiccup"), QString()));
    sink->success(2);
    sink->endOfStream();
    sink->success(3);  // after the end: dropped
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    // One more turn of the loop gives a 3 that was not dropped the chance to show up before the
    // check.
    QCoreApplication::processEvents();

    EXPECT_EQ(events, (QList<qint64>{1, 2}));
    EXPECT_EQ(errors, QStringList{QStringLiteral("hiccup")});
}

TEST_F(EventChannelTest, CancellingStopsTheProducerAndSilencesItsSink) {
    auto subscription = listen();
    ASSERT_TRUE(pumpUntil([&] { return sink != nullptr; }));
    subscription.reset();
    ASSERT_TRUE(pumpUntil([&] { return cancellations == 1; }));
    EXPECT_FALSE(sink->isActive());
    sink->success(9);
    QCoreApplication::processEvents();
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(EventChannelTest, RefusedOrUnknownListeningArrivesAsAnError) {
    auto refused = listen(QStringLiteral("refuse"));
    ASSERT_TRUE(pumpUntil([&] { return !errors.isEmpty(); }));
    EXPECT_EQ(errors, QStringList{QStringLiteral("denied")});

    // Cleared so that the next wait can end only on the second listener's error.
    errors.clear();
    EventChannel nowhere(app, QStringLiteral("nowhere"));
    // No handler is set for this name on the platform side, so listening itself fails.
    auto unknown = nowhere.listen({}, {}, [this](const ChannelError& error) { errors << error.code(); });
    ASSERT_TRUE(pumpUntil([&] { return !errors.isEmpty(); }));
    EXPECT_EQ(errors, QStringList{QString::fromLatin1(ChannelError::kNotImplemented)});
}

}  // namespace
