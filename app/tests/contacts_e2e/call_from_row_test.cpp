// Calls placed from the people the agent keeps, end to end: the agent's softphone signed in on the
// running stack under the real contacts and leads screens and the dial pad. Each call must reach the
// telephony stand-in as an invite to the contact's E.164 number, whatever way the number was typed;
// a do-not-call row must not reach it at all. The far ends are the demo contacts of the seed.
#include "../softphone_media/softphone_with_audio.h"

#include "core/errors/app_failure.h"
#include "features/contacts/application/contact_filter_notifier.h"
#include "features/contacts/presentation/contacts_desktop.h"
#include "features/contacts/presentation/contacts_screen.h"
#include "features/contacts/presentation/contacts_table.h"
#include "features/leads/presentation/lead_table.h"
#include "features/leads/presentation/leads_screen.h"
#include "features/softphone/presentation/dialpad_panel.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_delegate.h"
#include "shared/widgets/data_table_model.h"

#include "routing/route.h"
#include "routing/router.h"
#include "supabase_testing/backend_database.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

using namespace zelmo;
using zelmo::testing::await;
using zelmo::testing::BackendDatabase;
using zelmo::testing::pumpUntil;

namespace {

// The seeded demo contacts: their typed numbers are "(212) 555-01NN".
struct Far {
    // Must equal full_name in the contacts table, since contactId looks the contact up by it.
    const char* name;
    const char* e164;
};
constexpr Far kAda{"Ada Answers", "+12125550101"};
constexpr Far kNora{"Nora Noanswer", "+12125550103"};
constexpr Far kDan{"Dan Donotcall", "+12125550106"};  // status "dnc", on the do-not-call list
constexpr Far kOlga{"Olga Outbound", "+12125550107"};

class CallFromRow : public zelmo::testing::SoftphoneWithAudio {
protected:
    void SetUp() override {
        SoftphoneWithAudio::SetUp();
        // A return in the base SetUp does not end this one. If the base was skipped or failed, the
        // phone may not be there, so nothing that builds on it is set up.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // Only the path matters for these tests, so each page is an empty widget; the screens
        // under test are opened in the window instead.
        auto page = [](const char* path) {
            return routing::Route{QString::fromLatin1(path), [](const routing::RouteState&) -> QWidget* { return new QWidget; }};
        };
        // Starting at /contacts makes reaching /calling a real change of location that the tests
        // can wait for.
        router = std::make_unique<routing::Router>(
            std::vector<routing::RouteNode>{page("/"), page("/calling"), page("/contacts"), page("/leads")},
            routing::RouterOptions{.initialLocation = QStringLiteral("/contacts")});
        window = std::make_unique<QWidget>();
        new QVBoxLayout(window.get());
        window->resize(1280, 800);
        // The window has to be shown and sized so that the table gets a layout and its cells have
        // real positions to click.
        window->show();
    }
    void TearDown() override {
        // The screens in the window hold on to the phone's container, so they are destroyed before
        // the base fixture takes the phone down.
        window.reset();
        SoftphoneWithAudio::TearDown();
        // Empty in tests that made no batch, and also when SetUp stopped early.
        if (!batchId.isEmpty()) {
            BackendDatabase::query("delete from public.lead_batches where id = $1", {batchId});
        }
    }

    // The window becomes the parent and owns the screen, so the returned pointer is valid until
    // TearDown and must not be deleted by the test.
    template <class Screen>
    Screen* open() {
        auto* screen = new Screen(*phone->container, *router, window.get());
        window->layout()->addWidget(screen);
        return screen;
    }

    // Looked up at run time, so the tests depend on the seeded name and not on a fixed id. An
    // unknown name gives an empty string.
    static QString contactId(const Far& far) {
        const QList<QStringList> rows =
            BackendDatabase::query("select id from public.contacts where full_name = $1", {QString::fromLatin1(far.name)});
        return rows.isEmpty() ? QString() : rows.front().front();
    }

    // The row's call button (the actions cell's button with the tables' "call" id).
    static std::optional<CellAction> callButton(const DataTable* table, const QString& key) {
        const int row = table->model()->rowOf(key);
        if (row < 0) {
            return std::nullopt;
        }
        // The buttons of a row sit in its last cell.
        const QList<CellAction>& actions = table->model()->row(row).cells.last().actions;
        const auto found = std::ranges::find(actions, QStringLiteral("call"), &CellAction::id);
        // Returns a copy, so the result stays usable when the table refreshes. No value means that
        // the row is missing or that it has no call button.
        return found == actions.end() ? std::nullopt : std::optional<CellAction>(*found);
    }
    // False for a missing row, a missing button and a disabled button alike, which makes it fit
    // for polling while the table loads.
    static bool callable(const DataTable* table, const QString& key) {
        const std::optional<CellAction> button = callButton(table, key);
        return button && button->enabled;
    }
    // Clicks the row's call button where it is painted.
    static void pressCall(DataTable* table, const QString& key) {
        const int row = table->model()->rowOf(key);
        ASSERT_GE(row, 0) << key.toStdString();
        const QModelIndex index = table->model()->index(row, table->model()->columnCount() - 1);
        // A row outside the visible part has no usable rectangle, so it is scrolled into view
        // before its position is asked for.
        table->view()->scrollTo(index);
        const QList<CellAction>& actions = table->model()->row(row).cells.last().actions;
        // The delegate identifies a button by its place in the list, not by its id. The row must
        // have a "call" button; the tests make sure of that before pressing.
        const auto at = int(std::ranges::find(actions, QStringLiteral("call"), &CellAction::id) - actions.begin());
        // The buttons are painted by the delegate and are not widgets, so there is nothing to
        // click directly. The delegate gives the rectangle, and the click goes to the viewport,
        // whose coordinates visualRect uses.
        auto* delegate = static_cast<DataTableDelegate*>(table->view()->itemDelegate());
        const QRect button = delegate->actionRect(table->view()->visualRect(index), index, at);
        QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, button.center());
    }

    // How many invites to `far` the stand-in has seen.
    int invitesTo(const Far& far) {
        const Json calls = phone->control("GET", QStringLiteral("/state")).value("calls", Json::array());
        return int(std::ranges::count_if(calls, [&](const Json& call) {
            // A call without an "inbound" field counts as outgoing.
            return !call.value("inbound", false) && call.value("destination_number", std::string()) == far.e164;
        }));
    }
    // The destination of the invite the stand-in received for the softphone's call ("" when none came).
    QString invitedNumber() {
        // With no current call this returns at once and does not wait.
        const std::optional<ActiveCall> call = phone->state().call();
        if (!call) {
            return {};
        }
        QString number;
        pumpUntil([&] {
            number = QString::fromStdString(phone->standInCallOf(call->clientCallId()).value("destination_number", std::string()));
            return !number.isEmpty();
        }, 10000);
        return number;
    }

    bool callingPageOpens() {
        return pumpUntil([&] { return router->currentLocation().path() == QLatin1String("/calling"); }, 10000);
    }
    // A call to `far` was placed: the softphone calls its E.164 number under the contact's name, the
    // stand-in was invited to that number and the call log names the contact.
    void expectCallTo(const Far& far) {
        ASSERT_TRUE(pumpUntil([&] { return phone->state().call().has_value(); }, 10000)) << "no call placed";
        // A copy, so the checks below all look at the same call even if the phone's state moves on
        // in the meantime.
        const ActiveCall call = *phone->state().call();
        EXPECT_EQ(call.remoteNumber(), QString::fromLatin1(far.e164));
        EXPECT_EQ(call.contactName(), std::optional<QString>(QString::fromLatin1(far.name)));
        EXPECT_EQ(invitedNumber(), QString::fromLatin1(far.e164)) << "the invite did not go to the E.164 number";
        // The log id is dereferenced in the query below, so the check stops here without one.
        ASSERT_TRUE(call.callLogId());
        const QList<QStringList> log =
            BackendDatabase::query("select to_number, contact_id from public.call_logs where id = $1", {*call.callLogId()});
        ASSERT_EQ(log.size(), 1);
        // Comparing the contact id as well as the number shows that the call was tied to the right
        // person and not merely dialled.
        EXPECT_EQ(log.front(), (QStringList{QString::fromLatin1(far.e164), contactId(far)}));
    }

    // The do-not-call row's button is off and says why, and a click on it reaches no one.
    void expectBlocked(DataTable* table, const QString& key, const Far& far) {
        const std::optional<CellAction> button = callButton(table, key);
        ASSERT_TRUE(button);
        EXPECT_FALSE(button->enabled);
        EXPECT_EQ(button->toolTip, QStringLiteral("On the Do Not Call list"));
        // Taken before the click, so that the last check sees only what the click caused.
        const int invites = invitesTo(far);
        pressCall(table, key);
        // This wait is meant to run out: it gives a wrongly placed call 1.5 seconds to show up,
        // either in the phone's state or as a change of page. A passing run always takes the full
        // time.
        EXPECT_FALSE(pumpUntil([&] { return phone->state().hasCall() || router->currentLocation().path() == QLatin1String("/calling"); }, 1500))
            << "a do-not-call row placed a call";
        EXPECT_EQ(invitesTo(far), invites);
    }

    // Declared before the window, so it outlives the screens that refer to it.
    std::unique_ptr<routing::Router> router;
    std::unique_ptr<QWidget> window;
    // Set by the lead test as soon as its batch exists, so TearDown can remove it even when a
    // later step fails.
    QString batchId;
};

TEST_F(CallFromRow, AContactRowCallsTheE164NumberAndADoNotCallRowCannot) {
    // Searching the demo numbers keeps both rows in the list however many contacts there are.
    phone->container->notifier(contactFilterProvider).setSearch(QStringLiteral("212555010"));
    // The filter is set before the screen opens. "212555010" is part of both +12125550101 and
    // +12125550106, so Ada and Dan stay listed together.
    auto* screen = open<ContactsScreen>();
    const QString ada = contactId(kAda);
    const QString dan = contactId(kDan);
    DataTable* table = nullptr;
    // The desktop view may not exist yet, so the table is looked up anew in each round. Besides
    // both rows, the wait needs Ada's button to be enabled, since a press on a disabled one would
    // do nothing.
    ASSERT_TRUE(pumpUntil([&] {
        table = screen->desktop() ? screen->desktop()->table()->table() : nullptr;
        return table && table->model()->rowOf(ada) >= 0 && table->model()->rowOf(dan) >= 0 && callable(table, ada);
    }, 10000)) << "the seeded contacts are not listed with a ready call button";

    // Taken before both attempts, so the final comparison covers the click on the row and the
    // direct dial.
    const int danInvites = invitesTo(kDan);
    expectBlocked(table, dan, kDan);
    // The server refuses the number too, should anything else dial it.
    try {
        await(phone->controller().dial(QStringLiteral("(212) 555-0106")));
        // Reached only when dial() did not throw, which means that the number was accepted.
        ADD_FAILURE() << "a do-not-call number was dialled";
    } catch (const AppFailure& failure) {
        EXPECT_EQ(failure.message(), QStringLiteral("That number is on the Do Not Call list."));
    }
    EXPECT_FALSE(phone->state().hasCall());
    EXPECT_EQ(invitesTo(kDan), danInvites);

    // The row holds the number as typed, "(212) 555-0101"; the invite must carry its E.164 form.
    EXPECT_EQ(callButton(table, ada)->toolTip, QStringLiteral("Call Ada Answers"));
    // Pressed after the blocked attempts, so it also shows that a refusal leaves the softphone
    // able to place the next call.
    pressCall(table, ada);
    EXPECT_TRUE(callingPageOpens());
    expectCallTo(kAda);
}

TEST_F(CallFromRow, ALeadRowCallsTheE164NumberAndCountsTheAttempt) {
    const QList<QStringList> batch = BackendDatabase::query(
        "insert into public.lead_batches (name, file_name) values ('Calls from rows', 'calls.csv') returning id");
    ASSERT_EQ(batch.size(), 1);
    batchId = batch.front().front();
    // The insert selects the agent's profile by email, so an unknown account inserts nothing and
    // gives an empty id, which the assertion below catches. Assigning the leads to the agent is
    // what puts them in that agent's list.
    const auto addLead = [&](const Far& far) {
        const QList<QStringList> lead = BackendDatabase::query(
            "insert into public.leads (batch_id, contact_id, assigned_agent_id) "
            "select $1, $2, id from public.profiles where email = $3 returning id",
            {batchId, contactId(far), account(QStringLiteral("agent")).email});
        return lead.size() == 1 ? lead.front().front() : QString();
    };
    const QString olga = addLead(kOlga);
    const QString dan = addLead(kDan);
    ASSERT_FALSE(olga.isEmpty() || dan.isEmpty());

    auto* screen = open<LeadsScreen>();
    DataTable* table = nullptr;
    // As with the contacts, the wait covers the table, both leads and an enabled button for Olga.
    ASSERT_TRUE(pumpUntil([&] {
        table = screen->table() ? screen->table()->table() : nullptr;
        return table && table->model()->rowOf(olga) >= 0 && table->model()->rowOf(dan) >= 0 && callable(table, olga);
    }, 10000)) << "the agent's new leads are not listed with a ready call button";

    // The lead itself is new; what blocks it is the contact behind it, who is on the do-not-call
    // list.
    expectBlocked(table, dan, kDan);
    EXPECT_EQ(callButton(table, olga)->toolTip, QStringLiteral("Call Olga Outbound"));
    pressCall(table, olga);
    EXPECT_TRUE(callingPageOpens());
    expectCallTo(kOlga);

    // Reads the column directly from the database; a missing lead gives an empty string, which
    // equals neither expected count.
    const auto attempts = [](const QString& leadId) {
        return BackendDatabase::query("select attempt_count from public.leads where id = $1", {leadId}).value(0).value(0);
    };
    // The count may be written a little after the call is placed, so it is polled for up to five
    // seconds.
    EXPECT_TRUE(pumpUntil([&] { return attempts(olga) == QLatin1String("1"); }, 5000)) << attempts(olga).toStdString();
    // Read once Olga's attempt has been counted. The press on Dan's disabled button came earlier
    // and must have left no attempt.
    EXPECT_EQ(attempts(dan), QStringLiteral("0"));
}

TEST_F(CallFromRow, TheDialPadNamesTheSeededContactAndCallsItsE164Number) {
    auto* pad = new DialpadPanel(*phone->container, window.get());
    window->layout()->addWidget(pad);
    // Accepts the visible text or the accessible name, since a key may carry its digit in either
    // one.
    const auto keyButton = [&](const QString& key) -> QAbstractButton* {
        for (QAbstractButton* button : pad->findChildren<QAbstractButton*>()) {
            if (button->text() == key || button->accessibleName() == key) {
                return button;
            }
        }
        return nullptr;
    };
    // Ten digits without a country code, pressed key by key as an agent would. The call must still
    // go out as +12125550103.
    for (const QChar digit : QStringLiteral("2125550103")) {
        QAbstractButton* key = keyButton(QString(digit));
        ASSERT_NE(key, nullptr) << QString(digit).toStdString();
        key->click();
    }
    const auto shows = [&](const QString& text) {
        const QList<QLabel*> labels = pad->findChildren<QLabel*>();
        // Hidden labels are passed over, so text left in a label that is not shown does not count.
        return std::ranges::any_of(labels, [&](const QLabel* label) { return label->isVisibleTo(pad) && label->text() == text; });
    };
    // Both the name and the number in its display form must be on the pad at once. The name has to
    // be looked up from the typed digits, hence the wait.
    EXPECT_TRUE(pumpUntil([&] { return shows(QStringLiteral("Nora Noanswer")) && shows(QStringLiteral("(212) 555-0103")); }, 10000))
        << "the typed number does not name the seeded contact";
    // Clicking a disabled button does nothing, so the test waits for it to be enabled and stops
    // here if it never is.
    ASSERT_TRUE(pumpUntil([&] { return pad->callButton()->isEnabled(); }, 5000));

    pad->callButton()->click();
    expectCallTo(kNora);
}

}  // namespace
