/*
 * Drives the disposition dialog as an agent would, by clicking chips, typing notes, picking a
 * callback and saving or skipping. It then checks the widgets, the toasts, the request sent and
 * the answer the dialog gives. Calls are made from the fixture's sample call, and the transport
 * records requests without a server. A test that opens a second dialog to check what it sends
 * clears the recorded requests first, because the argument helper accepts exactly one save.
 */
#include "calling_fixture.h"

#include "core/notifications/toast_bar.h"
#include "core/utils/formatters/fmt.h"
#include "core/utils/phone/phone.h"
#include "features/softphone/presentation/disposition_dialog.h"
#include "features/softphone/presentation/widgets/calling_choice_chip.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/fit_to_window.h"
#include "shared/widgets/time_picker_dialog.h"
#include "shared/widgets/plain_label.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeEdit>
#include <QToolButton>

using namespace zelmo;
using ringlane::CallState;

namespace {

class DispositionDialogTest : public test::CallingFixture {
protected:
    // Starts the dialog and returns while it is still open. The answer arrives later in `result`:
    // empty while the dialog waits, true after a save, false after a skip or when there was
    // nothing to save.
    DispositionDialog* open(const ActiveCall& call) {
        QCoro::Task<bool> task = DispositionDialog::show(window.get(), *container, call);
        // Each dialog gets its own slot, so an earlier one that finishes late cannot overwrite the
        // answer of the current one.
        result = std::make_shared<std::optional<bool>>();
        // The lambda captures nothing and takes its values as parameters, because a coroutine
        // keeps its parameters in its own frame while captures would die with the temporary
        // lambda.
        [](QCoro::Task<bool> pending, std::shared_ptr<std::optional<bool>> into) -> QCoro::Task<> {
            *into = co_await std::move(pending);
        }(std::move(task), result);
        settle();
        // Dialogs closed earlier may still be children of the window, so only a visible one
        // counts. Callers must expect null when none opened.
        for (DispositionDialog* dialog : window->findChildren<DispositionDialog*>()) {
            if (dialog->isVisible()) {
                return dialog;
            }
        }
        return nullptr;
    }

    // Builds a call that is over. Whether it was answered is decided by the state the sample
    // starts from: an active one brings an answer time, a ringing one has none. Without `logged`
    // it lacks a call log ID, and without `withContact` a contact name.
    static ActiveCall finishedCall(bool answered = true, bool logged = true, bool withContact = true) {
        ActiveCall call = *test::softphoneState(SoftphoneStatus::registered, answered ? CallState::active : CallState::ringing).call();
        ActiveCall::Fields fields{.clientCallId = call.clientCallId(),
                                  .callLogId = logged ? call.callLogId() : std::nullopt,
                                  .remoteNumber = call.remoteNumber(),
                                  .contactName = withContact ? call.contactName() : std::nullopt,
                                  .startedAt = call.startedAt(),
                                  .answeredAt = call.answeredAt(),
                                  .state = CallState::done};
        return ActiveCall(fields);
    }

    Json sentArguments() const {
        const auto sent = transport->sentTo(QStringLiteral("/rpc/save_call_disposition"));
        // Gives null unless exactly one save was sent, so a save sent twice fails the checks just
        // as a missing one does.
        return sent.size() == 1 ? Json::parse(sent.front().body.toStdString()) : Json();
    }

    std::shared_ptr<std::optional<bool>> result;
};

TEST_F(DispositionDialogTest, ADoNotCallOutcomeSetsTheStatusUntilAnotherOutcomeIsChosen) {
    DispositionDialog* dialog = open(finishedCall());
    ASSERT_NE(dialog, nullptr);
    // Answered at 10:00:05 and read at 10:02:05 on the fixture's clock, which makes 120 seconds.
    EXPECT_EQ(dialog->summaryLine()->text(), Phone::format(QStringLiteral("+12125550101")) + QStringLiteral("  -  talk time 02:00"));
    ASSERT_EQ(dialog->dispositionChips().size(), 3);
    EXPECT_FALSE(dialog->dncNotice()->isVisibleTo(dialog));

    // The outcome chips follow the fixture's list, so index 2 is "Do Not Call". Among the status
    // chips, index 3 is do not call and index 0 is "Leave as is".
    dialog->dispositionChips()[2]->click();
    EXPECT_TRUE(dialog->dncNotice()->isVisibleTo(dialog));
    EXPECT_EQ(dialog->status(), ContactStatus::dnc);
    EXPECT_TRUE(dialog->statusChips()[3]->isChecked());

    // Another outcome puts back the status from before the do-not-call one: a mis-tap lists nobody.
    dialog->dispositionChips()[0]->click();
    EXPECT_FALSE(dialog->status().has_value());
    EXPECT_TRUE(dialog->statusChips()[0]->isChecked());
    EXPECT_FALSE(dialog->dncNotice()->isVisibleTo(dialog));
    dialog->chooseStatus(ContactStatus::active);
    dialog->dispositionChips()[2]->click();
    // The second tap on the same outcome must not take do not call as the status to go back to. If
    // it did, the next line would restore that and not the active status chosen before.
    dialog->dispositionChips()[2]->click();
    dialog->dispositionChips()[1]->click();
    EXPECT_EQ(dialog->status(), ContactStatus::active);

    // Do not call picked by hand stays whatever the outcome; "Leave as is" clears it and keeps the outcome.
    dialog->dispositionChips()[2]->click();
    dialog->statusChips()[3]->click();
    dialog->dispositionChips()[0]->click();
    EXPECT_EQ(dialog->status(), ContactStatus::dnc);
    // Tapping the chosen outcome again keeps it checked; it does not toggle off.
    dialog->dispositionChips()[0]->click();
    EXPECT_TRUE(dialog->dispositionChips()[0]->isChecked());
    dialog->statusChips()[0]->click();
    EXPECT_FALSE(dialog->status().has_value());
    EXPECT_EQ(dialog->disposition()->id, QStringLiteral("d1"));
}

TEST_F(DispositionDialogTest, SaveWarnsWithoutAnOutcomeAndClosesForAnUnloggedCall) {
    // Neither answered nor logged: the summary has no talk time to show, and a save has no call
    // log to attach to.
    DispositionDialog* dialog = open(finishedCall(false, false));
    EXPECT_TRUE(dialog->summaryLine()->text().endsWith(QStringLiteral("not answered")));
    dialog->saveButton()->click();
    settle();
    ASSERT_EQ(toasts().size(), 1);
    EXPECT_EQ(toasts().front()->message(), QStringLiteral("Pick a disposition, or skip."));
    // A missing outcome is only a warning, so the dialog stays open for the agent to pick one.
    EXPECT_TRUE(dialog->isVisible());

    dialog->chooseDisposition(QStringLiteral("d1"));
    dialog->saveButton()->click();
    settle();
    EXPECT_EQ(toasts().front()->message(),
              QStringLiteral("This call was not recorded on the server, so there is nothing to disposition."));
    EXPECT_EQ(*result, std::optional(false));
    // No request at all was made: the outcomes come from the provider override, and the save stops
    // before the network when there is no call log ID.
    EXPECT_TRUE(transport->requests.empty());
}

TEST_F(DispositionDialogTest, SaveSendsEveryParameterAndNamesTheCallback) {
    DispositionDialog* dialog = open(finishedCall());
    dialog->chooseDisposition(QStringLiteral("d2"));
    // Notes of nothing but spaces and line breaks count as none and go out as null.
    dialog->notes()->setPlainText(QStringLiteral("   \n "));
    dialog->saveButton()->click();
    settle();
    Json sent = sentArguments();
    // The complete text is compared, so an extra or missing parameter fails, and values left unset
    // must be sent as explicit nulls.
    EXPECT_EQ(sent.dump(), Json({{"p_call_log_id", "2b5c1a8e-5a9f-4a57-9d3c-111111111111"},
                                 {"p_disposition", "Call back later"},
                                 {"p_notes", nullptr},
                                 {"p_callback_at", nullptr},
                                 {"p_contact_status", nullptr}})
                                .dump());
    EXPECT_EQ(toasts().front()->message(), QStringLiteral("Disposition saved."));
    EXPECT_EQ(*result, std::optional(true));

    // Without this, the next save would be the second one recorded and sentArguments() would
    // return null.
    transport->requests.clear();
    dialog = open(finishedCall());
    const QDateTime callback(QDate(2026, 3, 6), QTime(15, 30), Qt::LocalTime);
    dialog->chooseDisposition(QStringLiteral("d1"));
    dialog->chooseStatus(ContactStatus::active);
    dialog->setCallback(callback);
    EXPECT_EQ(dialog->callbackButton()->text(), Fmt::dateTime(callback));
    dialog->notes()->setPlainText(QStringLiteral("  Wants a quote  "));
    dialog->saveButton()->click();
    settle();
    sent = sentArguments();
    EXPECT_EQ(sent["p_notes"], "Wants a quote");
    // The callback is picked in local time but sent in UTC with milliseconds, while the button and
    // the toast keep showing local time.
    EXPECT_EQ(sent["p_callback_at"], callback.toUTC().toString(Qt::ISODateWithMs).toStdString());
    EXPECT_EQ(sent["p_contact_status"], "active");
    EXPECT_EQ(toasts().front()->message(), QStringLiteral("Saved, callback set for Mar 6, 3:30 PM."));
}

// A call the server matched to no contact (a member's call to a number that is not one of their own
// contacts) has no status to change: the dialog neither offers one nor sends one, and names no one.
TEST_F(DispositionDialogTest, ACallWithoutItsOwnContactOffersNoContactStatus) {
    DispositionDialog* dialog = open(finishedCall(true, true, false));
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->statusArea()->isVisibleTo(dialog));
    // Hidden labels are searched too: the name may not appear in any of them, whereas the status
    // heading may exist as long as it is not visible.
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        EXPECT_NE(label->text(), QStringLiteral("Ada Answers"));
        EXPECT_FALSE(label->isVisibleTo(dialog) && label->text() == QStringLiteral("UPDATE CONTACT STATUS"));
    }
    dialog->dispositionChips()[2]->click();  // do not call
    dialog->saveButton()->click();
    settle();
    // For a call with a contact this outcome would set the do not call status; here it must stay
    // null although the outcome itself is sent.
    EXPECT_TRUE(sentArguments()["p_contact_status"].is_null()) << sentArguments().dump();

    transport->requests.clear();
    // The counterpart with a contact, showing that the area is hidden because of the call and not
    // for every dialog.
    dialog = open(finishedCall());
    EXPECT_TRUE(dialog->statusArea()->isVisibleTo(dialog));
}

TEST_F(DispositionDialogTest, CallbackPickersStartTomorrowAndACancelKeepsTheChoice) {
    DispositionDialog* dialog = open(finishedCall());
    // Answers whichever picker is open now. Finished pickers may remain as hidden children, so the
    // visible one is searched for. A failed assertion leaves only this lambda, not the test around
    // it.
    auto answer = [&](bool accept) {
        settle();
        ActionDialog* picker = nullptr;
        for (ActionDialog* open : dialog->findChildren<ActionDialog*>()) {
            picker = open->isVisible() ? open : picker;
        }
        ASSERT_NE(picker, nullptr);
        (accept ? picker->actionButton() : picker->dismissButton())->click();
        settle();
    };
    dialog->pickCallback();
    settle();
    auto* date = dialog->findChild<DatePickerDialog*>();
    ASSERT_NE(date, nullptr);
    // Tomorrow is worked out in local time, as the agent sees it. The fixture's clock stands at
    // March 5, 10:02:05 UTC, so in UTC the picker starts on March 6.
    EXPECT_EQ(date->date(), clock.now().toLocalTime().addSecs(24 * 3600).date());
    // Accepting the date leads on to the time picker, which is why that one is looked up only
    // after this.
    answer(true);
    TimePickerDialog* time = nullptr;
    for (TimePickerDialog* open : dialog->findChildren<TimePickerDialog*>()) {
        time = open->isVisible() ? open : time;
    }
    ASSERT_NE(time, nullptr);
    time->editor()->setTime(QTime(15, 30, 0));
    answer(true);
    const QDateTime chosen(clock.now().toLocalTime().addSecs(24 * 3600).date(), QTime(15, 30), Qt::LocalTime);
    EXPECT_EQ(dialog->callback(), chosen);
    EXPECT_TRUE(dialog->clearCallbackButton()->isVisibleTo(dialog));

    // The second round accepts a date but cancels the time. The choice is replaced only when both
    // are answered, so the earlier callback has to survive whole.
    dialog->pickCallback();
    answer(true);
    answer(false);  // the time picker cancelled
    EXPECT_EQ(dialog->callback(), chosen);
    dialog->clearCallbackButton()->click();
    EXPECT_EQ(dialog->callbackButton()->text(), QStringLiteral("No callback"));
}

TEST_F(DispositionDialogTest, AFailedSaveKeepsTheDialogOpenWithItsChoices) {
    // Replaces the fixture's handler, so every request is refused. The dialog still opens with its
    // outcomes, as those do not come through the transport.
    transport->handler = [](const supabase::HttpRequest&) {
        return supabase::test::jsonReply(403, Json{{"code", "42501"}, {"message", "You can only record outcomes of your own calls."}});
    };
    DispositionDialog* dialog = open(finishedCall());
    dialog->chooseDisposition(QStringLiteral("d1"));
    dialog->saveButton()->click();
    settle();
    EXPECT_TRUE(dialog->isVisible());
    // The saving flag has to drop after a failure, so that the agent can try again or skip.
    EXPECT_FALSE(dialog->isSaving());
    EXPECT_EQ(dialog->disposition()->id, QStringLiteral("d1"));
    EXPECT_EQ(toasts().size(), 1);
    // Still empty, since a failed save does not finish the dialog; only the skip below delivers an
    // answer.
    EXPECT_FALSE(result->has_value());
    dialog->cancelButton()->click();  // "Skip"
    settle();
    EXPECT_EQ(*result, std::optional(false));
}

// Outcomes already loaded when it opens: the form is measured at the width it is shown at, so the dialog
// ends where its content does, with no blank band under the status chips, at the window sizes agents have.
TEST_F(DispositionDialogTest, OpenedWithItsOutcomesLoadedItEndsWhereItsContentDoes) {
    FitToWindow::install();
    // The first scrolling area around `widget`, and how much of its view stays empty below `widget`.
    const auto blankBelow = [](const QWidget* widget) {
        // Walks up to the nearest scroll area, so `widget` must sit inside one. Its bottom edge is
        // then measured in the coordinates of the viewport: a bottom at 484 in a viewport 500 high
        // leaves 16 blank.
        const QScrollArea* area = nullptr;
        for (const QWidget* up = widget->parentWidget(); up && !area; up = up->parentWidget()) {
            area = qobject_cast<const QScrollArea*>(up);
        }
        const int bottom = widget->mapTo(area->viewport(), QPoint(0, widget->height())).y();
        return std::pair(area, area->viewport()->height() - bottom);
    };
    for (const QSize size : {QSize(1024, 700), QSize(1280, 720)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        // The window gets its size before the dialog opens, because the measuring on opening is
        // what this test is about.
        resizeWindow(size.width(), size.height());
        DispositionDialog* dialog = open(finishedCall());
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->dispositionChips().size(), 3);
        const auto [form, underChips] = blankBelow(dialog->statusChips().back());
        // A scroll bar maximum of 0 means that all of the content fits.
        EXPECT_EQ(form->verticalScrollBar()->maximum(), 0) << "the form scrolls while the window has room";
        EXPECT_LE(underChips, 16 + 2) << "only the scroll bar's gutter under the last chips";
        // The form is itself inside an outer scroll area, so the same measurement is repeated one
        // level up, with the form as the content.
        const auto [frame, underForm] = blankBelow(form);
        EXPECT_EQ(frame->verticalScrollBar()->maximum(), 0);
        // Up to 20 pixels pass here, and up to 18 under the chips above; a larger gap is the blank
        // band the test looks for.
        EXPECT_LE(underForm, 14 + 4 + 2) << "only the form's spacing above the buttons";
        // Closed before the next size, so that open() finds only the new dialog visible.
        dialog->cancelButton()->click();
        settle();
    }
}

}  // namespace
