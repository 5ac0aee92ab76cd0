/*
 * Checks what becomes of coroutines that wait through whileAlive when the object they wait for is
 * destroyed first. A QPromise lets each test choose when the answer comes, before or after the
 * owner is deleted, and pumpUntil then runs the event loop until the outcome shows. The first test
 * covers a single caller and the task it awaits; the second covers a chain of two awaiting
 * coroutines. Objects living in the coroutine frames record their release, so a frame that is
 * never freed shows as a failure.
 */
#include "core/utils/async/while_alive.h"

#include "testing/event_loop.h"

#include <QCoroFuture>
#include <QFuture>
#include <QObject>
#include <QPromise>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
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

// Holds what one run leaves behind. The coroutine writes through this object, so it must outlive
// the frame, which the test confirms by checking released at the end.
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
            // The order of wrapping matters. The two callbacks are attached to the task inside
            // whileAlive, so they run even when the owner is gone: followed for a value only,
            // finished for a value or a failure. Only the code after co_await depends on the
            // owner.
            value = co_await whileAlive(owner, finishedBy(followedBy(answerOf(std::move(answer)), [this](const int&) { followed = true; }),
                                                          [this] { finished = true; }));
            resumed = true;
        } catch (const OwnerGone&) {
            // The owner's leaving is not a failure of the task, so it passes on without being
            // recorded in failure.
            throw;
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
        // The returned task is dropped at once. The coroutine has already run up to its await and
        // stays suspended there until the promise is finished.
        caller.run(owner.get(), promise.future());
        EXPECT_FALSE(caller.resumed) << c.name;
        if (c.ownerLeaves) {
            // The owner goes while the answer is still pending, so the caller must not resume when
            // it comes.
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
        // A failure is told to the caller only while the owner lives. With the owner gone, even
        // "refused" must leave it empty.
        EXPECT_EQ(caller.failure.has_value(), c.fails && !c.ownerLeaves) << c.name;
        EXPECT_TRUE(caller.released) << c.name << ": the caller's frame is released either way";
    }
}

// A page's chain of steps, each awaiting the next on the page's behalf: outer -> middle -> the answer.
struct Chain {
    // Counts the frames of outer and middle that exist: Frame adds one when a coroutine starts and
    // takes it away when its locals are destroyed.
    int live = 0;
    bool ranOn = false;

    struct Frame {
        int* live;
        explicit Frame(int* count) : live(count) { ++*live; }
        ~Frame() { --*live; }
    };

    QCoro::Task<int> middle(const QObject* owner, QFuture<int> answer) {
        const Frame frame(&live);
        const int value = co_await whileAlive(owner, answerOf(std::move(answer)));
        ranOn = true;
        co_return value;
    }

    QCoro::Task<> outer(const QObject* owner, QFuture<int> answer) {
        const Frame frame(&live);
        co_await whileAlive(owner, middle(owner, std::move(answer)));
        ranOn = true;
    }
};

// Awaits the chain the way an operation or a test does: plainly, with no owner of its own.
QCoro::Task<> awaitPlainly(QCoro::Task<> task, std::optional<bool>* ownerGone) {
    // The result has three states: empty while the chain is still pending, false after a normal
    // end and true after OwnerGone.
    try {
        co_await std::move(task);
        *ownerGone = false;
    } catch (const OwnerGone&) {
        *ownerGone = true;
    }
}

TEST(WhileAliveTest, AChainWhoseOwnerWentEndsLeavingNoFrameAndItsOtherAwaiterGoesOn) {
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "the chain's task is awaited elsewhere" : "nobody holds the chain's task");
        auto owner = std::make_unique<QObject>();
        QPromise<int> promise;
        promise.start();
        Chain chain;
        std::optional<bool> ownerGone;
        {
            // When the task is not held, it is destroyed at the end of this block while both
            // coroutines are suspended. They must survive that, so the count of 2 below holds in
            // both rounds: one frame for outer, one for middle.
            QCoro::Task<> running = chain.outer(owner.get(), promise.future());
            if (held) {
                awaitPlainly(std::move(running), &ownerGone);
            }
        }
        EXPECT_EQ(chain.live, 2);
        owner.reset();
        promise.addResult(7);
        promise.finish();
        zelmo::testing::pumpUntil([&] { return chain.live == 0; }, 2000);
        EXPECT_EQ(chain.live, 0) << "every frame of the chain is released";
        EXPECT_FALSE(chain.ranOn) << "nothing after an await runs once the owner has gone";
        if (held) {
            EXPECT_EQ(ownerGone, std::optional(true)) << "the other awaiter goes on, told the owner is gone";
        }
    }
}

}  // namespace
