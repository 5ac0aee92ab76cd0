/*
 * Opens the due-callbacks card in a test window and checks what it shows and what it sends. A test
 * fills the fixture's callbacks and failing lists first and then calls openCard, because the
 * card's read of the list happens on opening. Rows, labels and buttons are then found by object
 * name, so those names are part of what the tests rely on. Clicks go through the real buttons, and
 * their effect is read from the rows, the toasts and the recorded requests.
 */
#include "../widgets/ui_shot.h"
#include "dashboard_fixture.h"

#include "core/notifications/toast_bar.h"
#include "features/dashboard/presentation/due_callbacks_card.h"
#include "features/softphone/presentation/phone_controls/quick_call_button.h"
#include "shared/widgets/app_pill.h"
#include "shared/widgets/skeleton.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace zelmo;

namespace {

const QString kShots = QString::fromUtf8(ZELMO_UI_SHOTS_DIR) + QStringLiteral("/admin");

class DueCallbacksCardTest : public test::DashboardFixture {
protected:
    DueCallbacksCardTest() { signInWith(AppRole::agent); }

    // Can be called more than once in a test: each call opens a new card and points the shared
    // field at it, so row pointers taken earlier should not be used afterwards.
    DueCallbacksCard* openCard() {
        card = open<DueCallbacksCard>(640, 700);
        // Skeletons stand in for content while the list loads. Checking before they are gone would
        // examine the loading state, where a hidden card or a missing row proves nothing.
        waitFor([this] { return card->findChildren<Skeleton*>().isEmpty(); });
        settle();
        return card;
    }

    QList<QWidget*> rows() const {
        QList<QWidget*> shown;
        for (QWidget* row : card->findChildren<QWidget*>()) {
            // The hyphen matters: the timing label inside a row is named callbackTiming and would
            // be counted as a row if the prefix were only "callback".
            if (row->objectName().startsWith(QStringLiteral("callback-"))) {
                shown.append(row);
            }
        }
        return shown;
    }

    // Gives null when the callback has no row, which the tests use to assert absence. Check for
    // that before passing the result to timing, which dereferences it.
    QWidget* row(const QString& id) const { return card->findChild<QWidget*>(QStringLiteral("callback-") + id); }
    static QString timing(const QWidget* row) {
        return row->findChild<QLabel*>(QStringLiteral("callbackTiming"))->text();
    }

    DueCallbacksCard* card = nullptr;
};

TEST_F(DueCallbacksCardTest, NoPendingCallbackOrAFailedReadTakesNoSpace) {
    openCard();
    EXPECT_FALSE(card->isVisible());
    failing = {QStringLiteral("callbacks")};
    // There is a callback to show this time, so the card staying hidden comes from the failed read
    // and not from an empty list.
    callbacks = {callback(QStringLiteral("c1"), 30, QStringLiteral("Noor Haddad"))};
    openCard();
    EXPECT_FALSE(card->isVisible()) << "no message and no retry";
}

TEST_F(DueCallbacksCardTest, SixRowsOfNineOpenToAllNineAndBack) {
    for (int n = 0; n < 9; ++n) {
        // The second argument is minutes from now: c0 is due in 60 and c8 in 540. None lies in the
        // past, so no overdue pill may appear.
        callbacks.push_back(callback(QStringLiteral("c%1").arg(n), 60 * (n + 1), QStringLiteral("Contact %1").arg(n)));
    }
    openCard();
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(rows().size(), DueCallbacksCard::kShownRows);
    EXPECT_NE(row(QStringLiteral("c5")), nullptr);
    EXPECT_EQ(row(QStringLiteral("c6")), nullptr) << "in list order";
    EXPECT_TRUE(card->findChildren<AppPill*>().isEmpty()) << "nothing overdue";
    test::saveUiShot(window.get(), kShots, QStringLiteral("callbacks_show_all"));

    // Looks the button up afresh on each use, so the test holds no pointer across a click that may
    // rebuild the card's contents.
    auto toggle = [this] { return card->findChild<QPushButton*>(QStringLiteral("allCallbacks")); };
    ASSERT_NE(toggle(), nullptr);
    EXPECT_EQ(toggle()->text(), "Show all 9");
    toggle()->click();
    settle();
    EXPECT_EQ(rows().size(), 9);
    EXPECT_NE(row(QStringLiteral("c8")), nullptr);
    EXPECT_EQ(toggle()->text(), "Show fewer");
    toggle()->click();
    settle();
    EXPECT_EQ(rows().size(), DueCallbacksCard::kShownRows);
}

TEST_F(DueCallbacksCardTest, OverdueOnesAreCountedAndWordedInRed) {
    // Offsets are in minutes: -120 is 2h ago and -3 * 24 * 60 is 3d ago. These two make up the "2
    // overdue" pill, while the three later ones must not count.
    callbacks = {callback(QStringLiteral("late1"), -120, QStringLiteral("Noor Haddad"), QStringLiteral("Wants a quote")),
                 callback(QStringLiteral("late2"), -3 * 24 * 60, std::nullopt),
                 callback(QStringLiteral("soon"), 5, QStringLiteral("Ivo Brandt"), QString()),
                 callback(QStringLiteral("later"), 3 * 60, QStringLiteral("Mara Lind"), QStringLiteral("Second visit")),
                 callback(QStringLiteral("days"), 2 * 24 * 60, QStringLiteral("Teo Marsh"))};
    openCard();
    const auto pills = card->findChildren<AppPill*>();
    ASSERT_EQ(pills.size(), 1);
    EXPECT_EQ(pills.first()->label(), "2 overdue");
    EXPECT_EQ(timing(row(QStringLiteral("late1"))), "Was due 2h ago  -  Wants a quote");
    EXPECT_EQ(timing(row(QStringLiteral("late2"))), "Was due 3d ago");
    EXPECT_EQ(timing(row(QStringLiteral("soon"))), "Due in 5m") << "empty notes add no separator";
    EXPECT_EQ(timing(row(QStringLiteral("later"))), "Due in 3h  -  Second visit");
    EXPECT_EQ(timing(row(QStringLiteral("days"))), "Due in 2d");

    // This callback was given no name, so the row needs a substitute text and the call button a
    // tooltip without a name.
    QWidget* nameless = row(QStringLiteral("late2"));
    EXPECT_TRUE(labelTexts(nameless).contains("Unknown contact"));
    EXPECT_EQ(nameless->findChild<QuickCallButton*>()->toolTip(), "Call back");
    EXPECT_EQ(row(QStringLiteral("soon"))->findChild<QuickCallButton*>()->toolTip(), "Call Ivo Brandt");
    test::saveUiShot(window.get(), kShots, QStringLiteral("callbacks_2_overdue"));
}

TEST_F(DueCallbacksCardTest, MarkDoneClearsTheRowAndAFailureKeepsTheList) {
    callbacks = {callback(QStringLiteral("c1"), -120, QStringLiteral("Noor Haddad")),
                 callback(QStringLiteral("c2"), 45, QStringLiteral("Ivo Brandt"))};
    openCard();

    // Makes only the completing request fail; the list was already read when the card opened.
    failing = {QStringLiteral("complete")};
    row(QStringLiteral("c1"))->findChild<QToolButton*>(QStringLiteral("markDone"))->click();
    waitFor([this] { return !toasts().isEmpty(); });
    ASSERT_EQ(toasts().size(), 1);
    EXPECT_EQ(toasts().first()->kind(), ToastKind::error);
    EXPECT_EQ(rows().size(), 2) << "the list stays as it was";
    // The single GET is the one from opening, so the two rows are the untouched list and not a
    // fresh copy.
    EXPECT_EQ(sent(QStringLiteral("/callbacks"), "GET").size(), 1u) << "not read again";

    failing.clear();
    row(QStringLiteral("c1"))->findChild<QToolButton*>(QStringLiteral("markDone"))->click();
    waitFor([this] { return row(QStringLiteral("c1")) == nullptr && rows().size() == 1; });
    EXPECT_EQ(row(QStringLiteral("c1")), nullptr);
    const auto patches = sent(QStringLiteral("/callbacks"), "PATCH");
    // The failed attempt was recorded too, which makes two; the last one is the request that went
    // through.
    ASSERT_EQ(patches.size(), 2u);
    EXPECT_TRUE(supabase::test::decodedQuery(patches.back()).contains(QStringLiteral("id=eq.c1")));
    EXPECT_EQ(bodyOf(patches.back())["status"], "completed");
    // The error toast from the first click may still be showing, so waiting for just any toast
    // could end too early. Waiting on the last message avoids that.
    waitFor([this] {
        const auto shown = toasts();
        return !shown.isEmpty() && shown.last()->message() == QStringLiteral("Callback cleared.");
    });
    EXPECT_EQ(toasts().last()->message(), "Callback cleared.");
    EXPECT_EQ(toasts().last()->kind(), ToastKind::success);
}

}  // namespace
