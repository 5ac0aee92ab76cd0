#include "core/utils/async/while_alive.h"

#include "testing/event_loop.h"

#include <QCoroFuture>
#include <QFuture>
#include <QObject>
#include <QPromise>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace zelmo;

namespace {

// Sets its flag when the frame holding it is released.
struct FrameWatch {
    bool* released;
    ~FrameWatch() { *released = true; }
};

// An answer that arrives when the test says so.
QCoro::Task<int> answerOf(QFuture<int> future) { co_return co_await future; }

struct Caller {
    bool resumed = false;
    bool released = false;
    bool followed = false;
    bool finished = false;
    std::optional<QString> failure;
    int value = 0;

    QCoro::Task<> run(const QObject* owner, QFuture<int> answer) {
        const FrameWatch watch{&released};
        try {
            value = co_await whileAlive(owner, finishedBy(followedBy(answerOf(std::move(answer)), [this](const int&) { followed = true; }),
                                                          [this] { finished = true; }));
            resumed = true;
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
    }
};

TEST(WhileAliveTest, TheCallerGoesOnOnlyWhileItsOwnerLivesAndTheTaskAlwaysFinishes) {
    const struct {
        const char* name;
        bool ownerLeaves;
        bool fails;
        bool resumed;
        bool followed;
    } cases[] = {
        {"owner stays, the answer comes", false, false, true, true},
        {"owner stays, the task fails", false, true, false, false},
        {"owner leaves, the answer comes", true, false, false, true},
        {"owner leaves, the task fails", true, true, false, false},
    };
    for (const auto& c : cases) {
        auto owner = std::make_unique<QObject>();
        QPromise<int> promise;
        promise.start();
        Caller caller;
        caller.run(owner.get(), promise.future());
        EXPECT_FALSE(caller.resumed) << c.name;
        if (c.ownerLeaves) {
            owner.reset();
        }
        if (c.fails) {
            promise.setException(std::make_exception_ptr(std::runtime_error("refused")));
        } else {
            promise.addResult(7);
        }
        promise.finish();
        zelmo::testing::pumpUntil([&] { return caller.finished; }, 2000);
        EXPECT_TRUE(caller.finished) << c.name << ": the task runs to its end whatever happens to the owner";
        EXPECT_EQ(caller.followed, c.followed) << c.name;
        EXPECT_EQ(caller.resumed, c.resumed) << c.name;
        EXPECT_EQ(caller.value, c.resumed ? 7 : 0) << c.name;
        EXPECT_EQ(caller.failure.has_value(), c.fails && !c.ownerLeaves) << c.name;
        EXPECT_TRUE(caller.released) << c.name << ": the caller's frame is released either way";
    }
}

}  // namespace
