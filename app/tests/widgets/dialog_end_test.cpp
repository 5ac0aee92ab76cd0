// A wait on a dialog ends when the dialog does: with its result, or rejected when it is deleted
// without ever finishing (closed with its page, or with the session).
#include "core/utils/async/dialog_end.h"

#include "testing/event_loop.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>

#include <gtest/gtest.h>

#include <optional>

using namespace zelmo;

namespace {

QCoro::Task<> await(QDialog* dialog, std::optional<int>* result) { *result = co_await dialogEnd(dialog); }

TEST(DialogEndTest, EndsWithTheResultOrRejectedWhenTheDialogIsDeletedFirst) {
    const struct {
        const char* name;
        void (*end)(QDialog*);
        int result;
    } cases[] = {
        {"accepted", [](QDialog* dialog) { dialog->accept(); }, QDialog::Accepted},
        {"rejected", [](QDialog* dialog) { dialog->reject(); }, QDialog::Rejected},
        {"deleted", [](QDialog* dialog) { delete dialog; }, QDialog::Rejected},
        {"deleted by the event loop",
         [](QDialog* dialog) {
             dialog->deleteLater();
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         },
         QDialog::Rejected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<QDialog> dialog = new QDialog;
        dialog->open();
        std::optional<int> result;
        QCoro::Task<> waiting = await(dialog, &result);
        c.end(dialog);
        EXPECT_FALSE(result) << "resumed inside the dialog's own call";
        zelmo::testing::pumpUntil([&] { return result.has_value(); }, 2000);
        EXPECT_EQ(result, c.result);
        delete dialog;
    }
}

}  // namespace
