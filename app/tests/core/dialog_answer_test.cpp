/*
 * Checks that a dialog opened over a window is deleted once its answer arrives, whether the page
 * awaiting it still exists or has gone.
 */
#include "core/utils/async/dialog_answer.h"

#include "testing/event_loop.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>

#include <gtest/gtest.h>

#include <memory>

using namespace zelmo;

namespace {

QCoro::Task<bool> answerOf(QFuture<bool> future) { co_return co_await future; }

// A page that opens a dialog over the window (not its own child) and awaits its answer.
struct Page {
    // Its destruction stands for the page leaving; Page itself lives on, so the flags stay
    // readable.
    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
    bool resumed = false;
    bool dialogReadable = false;

    QCoro::Task<> ask(QObject* window, QFuture<bool> answer, QPointer<QObject>* opened) {
        QPointer<QObject> dialog = new QObject(window);
        *opened = dialog;
        const QObject* self = owner.get();
        // Deletion is the inner task, so losing the owner stops only the code after this line, not
        // the dialog's removal.
        co_await whileAlive(self, deletedAfter(dialog, answerOf(std::move(answer))));
        resumed = true;
        dialogReadable = !dialog.isNull();
    }
};

TEST(DialogAnswerTest, TheDialogGoesAfterItsAnswerAlsoWhenThePageIsGone) {
    for (const bool pageLeaves : {false, true}) {
        SCOPED_TRACE(pageLeaves ? "page leaves" : "page stays");
        QObject window;
        Page page;
        QPromise<bool> promise;
        promise.start();
        QPointer<QObject> dialog;
        page.ask(&window, promise.future(), &dialog);
        if (pageLeaves) {
            page.owner.reset();
        }
        promise.addResult(true);
        promise.finish();
        zelmo::testing::pumpUntil([&] { return page.resumed || pageLeaves; }, 2000);
        // The predicate is never true, so this just runs the loop for 50 ms, giving a wrongly
        // resumed page time to show.
        zelmo::testing::pumpUntil([&] { return false; }, 50);
        EXPECT_EQ(page.resumed, !pageLeaves);
        // A caller that goes on may still read the dialog before the event loop deletes it.
        EXPECT_EQ(page.dialogReadable, !pageLeaves);
        // Flushes deferred deletions explicitly, so the checks below do not depend on the pumping
        // having done it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull()) << "no dialog stays behind in the window";
        EXPECT_TRUE(window.children().isEmpty());
    }
}

}  // namespace
