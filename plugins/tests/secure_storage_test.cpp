/*
 * Checks the secure storage plug-in against an in-memory backend and a clock moved by hand, so
 * errors and time-outs can be produced without a keyring or real waiting. A call goes through the
 * channel to the plug-in, which asks the backend and turns its status into a value or an error
 * code. Tests steer the backend through its flags, which take effect from the next request on.
 */
#include "base/manual_clock.h"
#include "engine/binary_messenger.h"
#include "engine_testing/channel_outcome.h"
#include "plugins/secure_storage_plugin.h"
#include "testing/event_loop.h"

#include <QCborMap>
#include <QHash>

#include <gtest/gtest.h>

using namespace zelmo;
using engine::testing::capture;
using engine::testing::Outcome;
using Status = plugins::SecureStorageBackend::Status;

namespace {

// Answers at once from a map, or holds every answer back when `stalled`, like a keyring waiting
// for a password prompt.
class FakeBackend : public plugins::SecureStorageBackend {
public:
    void read(const QString& key, Callback done) override {
        answer(std::move(done), entries.contains(key) ? Result{Status::Ok, entries.value(key), {}} : Result{Status::NotFound, {}, {}});
    }
    // The map is changed before `answer` looks at the flags, so a write that fails or stalls is
    // still found in `entries` afterwards. The same goes for `remove`.
    void write(const QString& key, const QString& value, Callback done) override {
        entries.insert(key, value);
        answer(std::move(done), {Status::Ok, {}, {}});
    }
    void remove(const QString& key, Callback done) override {
        answer(std::move(done), entries.remove(key) ? Result{Status::Ok, {}, {}} : Result{Status::NotFound, {}, {}});
    }
    // `failing` wins over `stalled` and discards the given result. A stalled answer is kept with
    // copies of the callback and the result, so a test can deliver it long after the request.
    void answer(Callback done, const Result& result) {
        if (failing) {
            done({Status::Failed, {}, QStringLiteral("no secret service")});
        } else if (stalled) {
            held.push_back([done, result] { done(result); });
        } else {
            done(result);
        }
    }

    QHash<QString, QString> entries;
    bool stalled = false;
    bool failing = false;
    std::vector<std::function<void()>> held;
};

class SecureStorageTest : public ::testing::Test {
protected:
    SecureStorageTest() {
        engine::BinaryMessenger::link(app, platform);
        auto owned = std::make_unique<FakeBackend>();
        // The raw pointer is taken before ownership moves to the plug-in. It lets tests set the
        // flags and is valid only as long as `plugin` lives.
        backend = owned.get();
        plugin = std::make_unique<plugins::SecureStoragePlugin>(platform, std::move(owned), clock, std::chrono::seconds(3));
    }

    Outcome call(const QString& method, QCborMap arguments) {
        return engine::testing::settle(channel.invokeMethod(method, arguments));
    }

    // The clock and the messengers are declared before `plugin`, so they outlive it.
    ManualClock clock;
    engine::BinaryMessenger app;
    engine::BinaryMessenger platform;
    FakeBackend* backend = nullptr;
    std::unique_ptr<plugins::SecureStoragePlugin> plugin;
    engine::MethodChannel channel{app, QStringLiteral("zelmo/secure_storage")};
};

const QString kKey = QStringLiteral("remembered_pw_agent@example.com");

TEST_F(SecureStorageTest, WritesReadsAndDeletes) {
    EXPECT_TRUE(call(QStringLiteral("write"), {{QStringLiteral("key"), kKey}, {QStringLiteral("value"), QStringLiteral("s3cret")}}).ok());
    EXPECT_EQ(call(QStringLiteral("read"), {{QStringLiteral("key"), kKey}}).value.toString(), QStringLiteral("s3cret"));
    EXPECT_TRUE(call(QStringLiteral("delete"), {{QStringLiteral("key"), kKey}}).ok());
    EXPECT_TRUE(call(QStringLiteral("read"), {{QStringLiteral("key"), kKey}}).value.isNull());
    EXPECT_TRUE(call(QStringLiteral("delete"), {{QStringLiteral("key"), kKey}}).ok()) << "deleting a missing key is fine";
    // Without a key the call is refused as a bad argument, which keeps it apart from a key that is
    // merely absent.
    EXPECT_EQ(call(QStringLiteral("read"), {}).errorCode(), QStringLiteral("bad_arguments"));
}

TEST_F(SecureStorageTest, FailingBackendIsUnavailable) {
    backend->failing = true;
    const auto outcome = call(QStringLiteral("read"), {{QStringLiteral("key"), kKey}});
    EXPECT_EQ(outcome.errorCode(), QStringLiteral("unavailable"));
}

TEST_F(SecureStorageTest, BackendThatNeverAnswersTimesOutAsUnavailable) {
    backend->stalled = true;
    auto pending = capture(channel.invokeMethod(QStringLiteral("write"),
                                                QCborMap{{QStringLiteral("key"), kKey}, {QStringLiteral("value"), QStringLiteral("pw")}}));
    // The request must have reached the backend before the clock moves; otherwise the time could
    // pass before there is anything to time out.
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return !backend->held.empty(); }));
    clock.advance(std::chrono::milliseconds(2999));
    // Gives an early time-out the chance to arrive, so that the check for a pending call means
    // something. The limit is 3000 ms: at 2999 the call still waits, and one more millisecond ends
    // it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(pending.isReady());

    clock.advance(std::chrono::milliseconds(1));
    const Outcome outcome = QCoro::waitFor(pending);
    EXPECT_EQ(outcome.errorCode(), QStringLiteral("unavailable"));

    backend->held.front()();  // the late answer is dropped without harm
    // With the flag cleared the next request is answered at once, which shows that a time-out does
    // not leave the plug-in stuck.
    backend->stalled = false;
    EXPECT_TRUE(call(QStringLiteral("read"), {{QStringLiteral("key"), kKey}}).ok());
}

}  // namespace
