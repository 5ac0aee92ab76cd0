/*
 * Exercises method channels over a linked pair of messengers in one process, with no engine or
 * view. Most tests put the calculator handler on the platform side and call it from the
 * application side, so a call passes through the codec, both messengers and the event loop before
 * its outcome is checked. Others work on the raw messenger, to produce what a proper channel would
 * not send. Replies are queued, so a test has to run the event loop before it can see one.
 */
#include "engine/binary_messenger.h"
#include "engine/channel_error.h"
#include "engine/method_channel.h"
#include "engine/standard_codec.h"
#include "engine_testing/channel_outcome.h"
#include "testing/event_loop.h"

#include "base/clock.h"

#include <QCborArray>
#include <QCborMap>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace zelmo::engine;
using zelmo::engine::testing::settle;

namespace {

// Each test gets a fresh pair, so handlers do not carry over from one test to the next.
class ChannelsTest : public ::testing::Test {
protected:
    ChannelsTest() { BinaryMessenger::link(app, platform); }

    BinaryMessenger app;
    BinaryMessenger platform;
};

// Offers one method for each kind of outcome: a plain value, a ChannelError with details, a
// foreign exception, a late value and an unknown method.
QCoro::Task<QCborValue> calculator(const MethodCall& call) {
    if (call.method == QLatin1String("echo")) {
        co_return call.arguments;
    }
    if (call.method == QLatin1String("refuse")) {
        throw ChannelError(QStringLiteral("refused"), QStringLiteral("not today"), QCborMap{{QStringLiteral("n"), 3}});
    }
    if (call.method == QLatin1String("crash")) {
        throw std::runtime_error("boom");
    }
    if (call.method == QLatin1String("slow")) {
        // The caller picks the delay, and `id` comes back as the result, so a test can tell which
        // call a reply belongs to.
        const std::chrono::milliseconds delay(call.argument(QStringLiteral("ms")).toInteger());
        QCoro::Task<> sleeping = zelmo::Clock::system().sleep(delay);
        co_await sleeping;
        co_return call.argument(QStringLiteral("id"));
    }
    throw ChannelError::notImplemented(call.method);
}

// The null value matters here: its reply must still count as a success, which works because the
// codec looks for the `ok` key and not at its value. The byte array is given its length, since it
// contains a zero byte.
TEST_F(ChannelsTest, ValuesOfEveryShapeRoundTrip) {
    MethodChannel server(platform, QStringLiteral("calc"));
    server.setMethodCallHandler(calculator);
    MethodChannel client(app, QStringLiteral("calc"));

    const QCborValue cases[] = {
        QCborValue(),
        QCborValue(42),
        QCborValue(2.5),
        QCborValue(QStringLiteral("Grüße ✓")),
        QCborValue(QByteArray("\x00\xff", 2)),
        QCborArray{1, QStringLiteral("two"), QCborMap{{QStringLiteral("k"), true}}},
    };
    for (const QCborValue& value : cases) {
        const auto outcome = settle(client.invokeMethod(QStringLiteral("echo"), value));
        ASSERT_TRUE(outcome.ok()) << outcome.errorCode().toStdString();
        EXPECT_EQ(outcome.value, value) << value.toDiagnosticNotation().toStdString();
    }
}

// A ChannelError keeps its code, message and details across the channel, while another exception
// arrives under the general code "error" with its what() text. An unknown method, a channel
// without a handler and a handler taken away again all look the same to the caller: not
// implemented.
TEST_F(ChannelsTest, FailuresBecomeErrorRepliesNotCrashes) {
    MethodChannel server(platform, QStringLiteral("calc"));
    server.setMethodCallHandler(calculator);
    MethodChannel client(app, QStringLiteral("calc"));
    MethodChannel nobody(app, QStringLiteral("nobody"));

    const auto refused = settle(client.invokeMethod(QStringLiteral("refuse")));
    EXPECT_EQ(refused.errorCode(), QStringLiteral("refused"));
    EXPECT_EQ(refused.error->message(), QStringLiteral("not today"));
    EXPECT_EQ(refused.error->details().toMap().value(QStringLiteral("n")).toInteger(), 3);

    const auto crashed = settle(client.invokeMethod(QStringLiteral("crash")));
    EXPECT_EQ(crashed.errorCode(), QStringLiteral("error"));
    EXPECT_EQ(crashed.error->message(), QStringLiteral("boom"));

    EXPECT_TRUE(settle(client.invokeMethod(QStringLiteral("unknown"))).error->isNotImplemented());
    EXPECT_TRUE(settle(nobody.invokeMethod(QStringLiteral("anything"))).error->isNotImplemented());

    server.setMethodCallHandler(nullptr);
    EXPECT_TRUE(settle(client.invokeMethod(QStringLiteral("echo"))).error->isNotImplemented());
}

// The call sent first waits 60 ms and the second 0 ms, so the replies come back in reverse order.
// Each must still resume its own caller: 2 for the fast one, 1 for the slow one.
TEST_F(ChannelsTest, ConcurrentCallsGetTheirOwnReplies) {
    MethodChannel server(platform, QStringLiteral("calc"));
    server.setMethodCallHandler(calculator);
    MethodChannel client(app, QStringLiteral("calc"));

    auto slow = client.invokeMethod(QStringLiteral("slow"), QCborMap{{QStringLiteral("ms"), 60}, {QStringLiteral("id"), 1}});
    auto fast = client.invokeMethod(QStringLiteral("slow"), QCborMap{{QStringLiteral("ms"), 0}, {QStringLiteral("id"), 2}});
    EXPECT_EQ(settle(std::move(fast)).value.toInteger(), 2);
    EXPECT_EQ(settle(std::move(slow)).value.toInteger(), 1);
}

// Destroying the unanswered reply makes the messenger send empty bytes, which the caller sees as
// not implemented.
TEST_F(ChannelsTest, HandlerThatDropsItsReplyReleasesTheCaller) {
    platform.setMessageHandler(QStringLiteral("silent"), [](const QByteArray&, BinaryMessenger::Reply) {});
    MethodChannel client(app, QStringLiteral("silent"));
    EXPECT_TRUE(settle(client.invokeMethod(QStringLiteral("x"))).error->isNotImplemented());
}

// Sends bytes past the codec, straight to the channel's message handler. The starting text "unset"
// lets even an empty reply count as arrived.
TEST_F(ChannelsTest, UnreadableCallGetsAnErrorReply) {
    MethodChannel server(platform, QStringLiteral("calc"));
    server.setMethodCallHandler(calculator);
    QByteArray reply = "unset";
    app.send(QStringLiteral("calc"), QByteArray("\xff\x01 not cbor"), [&](const QByteArray& bytes) { reply = bytes; });
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return reply != "unset"; }));
    try {
        StandardCodec::decodeEnvelope(reply, QStringLiteral("calc"));
        FAIL() << "expected an error reply";
    } catch (const ChannelError& error) {
        EXPECT_EQ(error.code(), QStringLiteral("bad_call"));
    }
}

// The first task is dropped while its handler still sleeps. The second call takes 40 ms against
// the first one's 20, so the abandoned reply comes in while the second call is waiting and must
// not disturb it.
TEST_F(ChannelsTest, CallerDestroyedBeforeTheReplyIsHarmless) {
    MethodChannel server(platform, QStringLiteral("calc"));
    server.setMethodCallHandler(calculator);
    MethodChannel client(app, QStringLiteral("calc"));
    {
        auto abandoned = client.invokeMethod(QStringLiteral("slow"), QCborMap{{QStringLiteral("ms"), 20}, {QStringLiteral("id"), 1}});
    }
    // The reply arrives for a coroutine that is gone; a later call still works.
    EXPECT_EQ(settle(client.invokeMethod(QStringLiteral("slow"),
                                         QCborMap{{QStringLiteral("ms"), 40}, {QStringLiteral("id"), 7}}))
                  .value.toInteger(),
              7);
}

}  // namespace
