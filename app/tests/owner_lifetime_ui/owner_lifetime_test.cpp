/*
 * Starts user actions, deletes the page they came from while the request is still unanswered, then
 * lets the answer through and checks that its effects happen all the same. Each table row's start
 * function opens a page, gets the first loads in, holds the requests and presses the button; it
 * leaves in `rereads` the counters that must grow. The loop at the end does the leaving, the
 * release and the checks for whichever row it is on. The fixture's handler and overridden
 * providers supply the data, and its flag and counters are shared by the rows.
 */
#include "screen_fixture.h"

#include "features/attendance/application/attendance_providers.h"
#include "features/attendance/application/monitored_users_provider.h"
#include "features/attendance/presentation/attendance_clock_actions.h"
#include "features/attendance/presentation/attendance_correction_dialog.h"
#include "features/attendance/presentation/attendance_monitor_view.h"
#include "features/client_sheet/application/zelmo_selection_providers.h"
#include "features/client_sheet/application/zelmo_sheet_providers.h"
#include "features/client_sheet/presentation/zelmo_grid.h"
#include "features/client_sheet/application/zelmo_grid_selection.h"
#include "features/client_sheet/presentation/zelmo_grid_toolbar.h"
#include "features/contacts/application/contact_picker_provider.h"
#include "features/contacts/presentation/contact_form_dialog.h"
#include "features/contacts/presentation/contact_picker_dialog.h"
#include "features/payroll/application/payroll_providers.h"
#include "features/payroll/presentation/payroll_item_dialog.h"
#include "features/softphone/presentation/number_actions.h"
#include "features/users/presentation/user_form_dialog.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/shell/confirm_dialog.h"
#include "shared/widgets/text_field.h"

#include <QApplication>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace zelmo;
using supabase::HttpRequest;
using supabase::HttpResponse;
using supabase::test::jsonReply;

namespace {

// Used for the sign-in and in the profile and session rows, so that those rows belong to the
// signed-in user.
const QString kOwnId = QStringLiteral("00000000-0000-4000-8000-00000000a001");

// One row for both states. Open, it has no end, no hours and the status "active"; closed, it runs
// from 13:00 to 21:00, which are the 8 hours it states.
Json sessionRow(bool closed) {
    return Json{{"id", "s1"},
                {"user_id", kOwnId.toStdString()},
                {"date", "2026-03-02"},
                {"time_in", "2026-03-02T13:00:00Z"},
                {"time_out", closed ? Json("2026-03-02T21:00:00Z") : Json()},
                {"total_hours", closed ? Json(8) : Json()},
                {"status", closed ? "completed" : "active"},
                {"auto_closed", false},
                {"profiles", {{"full_name", "Dana Demo"}, {"role", "agent"}, {"agent_type", "zelmo"}, {"presence", "available"}}}};
}

// Serves both as the picker's entry and as the answer to saving it, so the contact keeps its id
// throughout.
Json contactRow() {
    return Json{{"id", "c1"}, {"full_name", "Ana Reyes"}, {"phone_primary", "(212) 555-0101"},
                {"phone_primary_e164", "+12125550101"}, {"status", "new"}, {"tags", Json::array()}};
}

// One backend for every action below; the request under test is held on the manual clock.
class OwnerLifetimeTest : public test::ScreenFixture {
protected:
    OwnerLifetimeTest() : ScreenFixture(kOwnId) {
        // Paths are matched by their ending, from top to bottom. Where the method is tested too,
        // other methods fall through to the last line: the PATCH of /attendance and the DELETE of
        // /zelmo_clients are both answered there with an empty list.
        transport->handler = [this](const HttpRequest& request) -> HttpResponse {
            const QString path = request.url.path();
            if (path.endsWith(QLatin1String("/profiles"))) {
                // The signed-in user's own row keeps the session; the pickers list nobody else.
                return jsonReply(200, Json::array({{{"id", kOwnId.toStdString()}, {"full_name", "Dana Demo"},
                                                    {"role", "super_admin"}, {"is_active", true}}}));
            }
            if (path.endsWith(QLatin1String("/create-user"))) {
                // This id has to turn up again in the provisioning request, which the users row
                // checks.
                return jsonReply(200, {{"user_id", "u-new"}});
            }
            if (path.endsWith(QLatin1String("/provision-sip-credential"))) {
                return jsonReply(200, {{"telnyx_credential_id", "cred-1"}, {"sip_username", "gencred1"}});
            }
            if (path.endsWith(QLatin1String("/rpc/business_today"))) {
                return jsonReply(200, "2026-03-02");
            }
            if (path.endsWith(QLatin1String("/rpc/current_attendance_session"))) {
                // The flag is read at the time of the request, so a row decides between Time In
                // and Time Out by setting it. Having no session is answered with a null id, not
                // with an empty list.
                return jsonReply(200, sessionOpen ? sessionRow(false) : Json{{"id", nullptr}});
            }
            if (path.endsWith(QLatin1String("/rpc/attendance_time_in"))) {
                return jsonReply(200, Json::array({sessionRow(false)}));
            }
            if (path.endsWith(QLatin1String("/rpc/attendance_time_out"))) {
                return jsonReply(200, 1);
            }
            if (path.endsWith(QLatin1String("/attendance")) && request.method == "GET") {
                // Session s1 is the one that the attendance monitor row corrects.
                return jsonReply(200, Json::array({sessionRow(true)}));
            }
            if (path.endsWith(QLatin1String("/contacts")) && request.method == "PATCH") {
                return jsonReply(200, contactRow());
            }
            if (path.endsWith(QLatin1String("/zelmo_clients")) && request.method == "GET") {
                return jsonReply(200, Json::array());
            }
            // An empty success for whatever has no answer above, with 201 for a POST.
            return jsonReply(request.method == "POST" ? 201 : 200, Json::array());
        };
        startContainer({
            state::overrideWith(zelmoColumnsProvider,
                                [](state::Ref&) -> QCoro::Task<std::vector<ZelmoColumn>> {
                                    co_return std::vector<ZelmoColumn>{ZelmoColumn::fromMap(Json{
                                        {"id", "first_name"}, {"column_key", "first_name"}, {"label", "First name"},
                                        {"data_type", "text"}, {"is_system", true}, {"width", 140}})};
                                }),
            state::overrideWith(zelmoRowsProvider,
                                [this](state::Ref&) -> QCoro::Task<std::vector<ZelmoRow>> {
                                    // This provider sends no request that could be counted, so its
                                    // builds are counted instead: a re-read shows as a higher
                                    // number. The id r1 below is the row that the delete action
                                    // ticks.
                                    ++rowBuilds;
                                    co_return std::vector<ZelmoRow>{ZelmoRow::fromMap(
                                        Json{{"id", "r1"}, {"day_id", "d1"}, {"first_name", "Maria"}, {"sort_order", 10}})};
                                }),
            state::overrideWith(zelmoDaysProvider,
                                [this](state::Ref&) -> QCoro::Task<std::vector<ZelmoDay>> {
                                    ++dayBuilds;
                                    co_return std::vector<ZelmoDay>{};
                                }),
            state::overrideWith(contactPickerProvider,
                                [this](state::Ref&) -> QCoro::Task<std::vector<Contact>> {
                                    ++pickerBuilds;
                                    co_return std::vector<Contact>{Contact::fromMap(contactRow())};
                                }),
            state::overrideWithValue(timedInUserIdsProvider, QSet<QString>{}),
            state::overrideWithValue(monitoredUsersProvider,
                                     std::vector<Profile>{profile(kOwnId, QStringLiteral("Dana Demo"), AppRole::agent)}),
        });
        startRouter({QStringLiteral("/"), QStringLiteral("/other")}, QStringLiteral("/"));
        signIn(AppRole::superAdmin);
    }

    // Keeps `provider` listened, as a page would, so that a re-read happens at once; its first load is in
    // before the request under test is held.
    template <class Provider>
    void listen(const Provider& provider) {
        // The subscription is stored because letting go of it would end the listening.
        watches.push_back(container->listen(provider, [](const auto&) {}));
        // A load still under way when the requests are held would finish after the release and
        // could be mistaken for the re-read that the action has to cause.
        waitFor([&] { return !container->read(provider).isLoading(); });
        settle();
    }

    // How many requests to `pathEnd` with `method` (and `queryPart` in their query) went out.
    std::function<int()> requestsTo(const char* pathEnd, QByteArray method, const char* queryPart = "") {
        // Returns a counter and not a number, so the same question can be asked before the page is
        // left and after the answer. It keeps `pathEnd` and `queryPart` as bare pointers, so pass
        // string literals. An empty `queryPart` is contained in any query and filters nothing.
        return [this, pathEnd, method, queryPart] {
            int count = 0;
            for (const HttpRequest& request : sent(QString::fromLatin1(pathEnd), method)) {
                count += supabase::test::decodedQuery(request).contains(QString::fromLatin1(queryPart)) ? 1 : 0;
            }
            return count;
        };
    }

    // Waits for a shown widget of type W under `parent` (the window by default).
    template <class W>
    W* shown(QWidget* parent = nullptr) {
        // With several visible matches the one found last is returned, and null if none appeared
        // by the end of the wait. Callers that use the result directly rely on the widget being
        // there.
        W* found = nullptr;
        waitFor([&] {
            for (W* candidate : (parent ? parent : window.get())->findChildren<W*>()) {
                if (candidate->isVisible()) {
                    found = candidate;
                }
            }
            return found != nullptr;
        });
        return found;
    }

    bool sessionOpen = false;
    // Builds of the overridden client sheet and contact picker providers. They are never reset, so
    // only their growth means something.
    int rowBuilds = 0;
    int dayBuilds = 0;
    int pickerBuilds = 0;
    // The re-reads the row under way expects once its request is released: each count must grow.
    std::vector<std::function<int()>> rereads;
    std::vector<state::ProviderSubscription> watches;
};

// The page an action starts from: put in the window, deleted when the user goes elsewhere.
QWidget* page(QWidget* content) {
    // A child added to a window that is already up stays hidden until it is shown itself, and
    // shown() accepts only visible widgets.
    content->show();
    return content;
}

TEST_F(OwnerLifetimeTest, LeavingDuringARequestNeitherCrashesNorLosesWhatTheRequestBringsAbout) {
    // `path` and `method` are what the loop waits for before it deletes the page, so they must
    // name the request that the action sends. The functions capture this test's locals by
    // reference and must not outlive it.
    struct Row {
        const char* name;
        // Opens its page, starts the action up to its request and returns the page; the request is held.
        std::function<QWidget*()> start;
        const char* path;          // the held request
        QByteArray method;
        std::function<void()> expectAfter;  // the effects once the request is released
    };
    const PayrollItem item = PayrollItem::fromMap(
        Json{{"id", "i-1"}, {"run_id", "run-1"}, {"user_id", "u-9"}, {"basic_pay", 1500}, {"profiles", {{"full_name", "Zed Cruz"}}}});
    int doneCalls = 0;
    // Opens the item's dialog on a page of its own, listens to what a change reloads, holds the request
    // and presses the dialog's button.
    const auto payrollItemAction = [&](const std::function<void(PayrollItemDialog&)>& press) {
        // A bare widget stands in for the page. The dialog is found beneath it, so deleting the
        // holder takes the dialog along.
        auto* holder = page(new QWidget(window.get()));
        PayrollItemDialog::show(holder, *container, QStringLiteral("run-1"), item);
        PayrollItemDialog* dialog = shown<PayrollItemDialog>(holder);
        listen(payrollItemsProvider(QStringLiteral("run-1")));
        listen(payrollRunsProvider);
        rereads = {requestsTo("/payroll_items", "GET", "profiles"), requestsTo("/payroll_runs", "GET")};
        // Held only now, after the dialog and the listened providers have loaded; from here on the
        // request that the press sends stays unanswered.
        holdRequests();
        press(*dialog);
        return holder;
    };
    const Row rows[] = {
        {"client sheet: delete the ticked rows",
         [&] {
             // d1 is the day that the overridden row r1 belongs to.
             container->notifier(selectedDayProvider).set(QStringLiteral("d1"));
             auto* grid = new ZelmoGrid(*container, *router, window.get());
             page(grid);
             waitFor([grid] { return grid->showsSheet(); });
             // The ticks are kept in a provider and not in the grid. They can therefore still be
             // read once the grid is gone, and the row expects them to be empty by then.
             container->notifier(zelmoSelectedRowsProvider).set({QStringLiteral("r1")});
             listen(zelmoRowsProvider);
             listen(zelmoDaysProvider);
             grid->toolbar()->deleteButton()->click();
             ConfirmDialog* confirm = shown<ConfirmDialog>(grid);
             EXPECT_NE(confirm, nullptr);
             // The first click merely asks; the deletion is sent by the confirmation's action
             // button, so the hold fits between the two.
             holdRequests();
             // A missing dialog is already reported above. The guard avoids using a null pointer,
             // and the loop then fails on the request that was never sent.
             if (confirm) {
                 confirm->actionButton()->click();
             }
             rereads = {[this] { return rowBuilds; }, [this] { return dayBuilds; }};
             return grid;
         },
         "/zelmo_clients", "DELETE",
         [&] { EXPECT_TRUE(container->read(zelmoSelectedRowsProvider).isEmpty()); }},
        {"payroll: save an item", [&] { return payrollItemAction([](PayrollItemDialog& d) { d.saveButton()->click(); }); },
         "/payroll_items", "POST", [] {}},
        {"payroll: remove an item", [&] { return payrollItemAction([](PayrollItemDialog& d) { d.removeButton()->click(); }); },
         "/payroll_items", "DELETE", [] {}},
        {"attendance: Time In",
         [&] {
             // Set by the row itself, since the flag belongs to the fixture and keeps whatever
             // value was last given to it.
             sessionOpen = false;
             auto* actions = new AttendanceClockActions(*container, window.get());
             page(actions);
             // The button has to be enabled first, because click() on a disabled button does
             // nothing and the request would never go out.
             waitFor([actions] { return actions->timeInButton()->isEnabled(); });
             listen(currentSessionProvider);
             listen(attendanceListProvider);
             // Reading the current session is a procedure call and so goes out as a POST, although
             // it changes nothing.
             rereads = {requestsTo("/rpc/current_attendance_session", "POST"), requestsTo("/attendance", "GET", "profiles")};
             holdRequests();
             actions->timeInButton()->click();
             return actions;
         },
         "/rpc/attendance_time_in", "POST", [] {}},
        {"attendance: Time Out",
         [&] {
             sessionOpen = true;
             // The provider may still hold the answer "no session" from the row before, so it is
             // made to read again now that the flag is set.
             container->invalidate(currentSessionProvider);
             auto* actions = new AttendanceClockActions(*container, window.get());
             page(actions);
             waitFor([actions] { return actions->timeOutButton()->isEnabled(); });
             listen(currentSessionProvider);
             listen(attendanceListProvider);
             rereads = {requestsTo("/rpc/current_attendance_session", "POST"), requestsTo("/attendance", "GET", "profiles")};
             holdRequests();
             actions->timeOutButton()->click();
             return actions;
         },
         "/rpc/attendance_time_out", "POST", [] {}},
        {"attendance monitor: save a correction",
         [&] {
             auto* monitor = new AttendanceMonitorView(*container, window.get());
             page(monitor);
             // correct() is given just an id, so the list containing session s1 has to be loaded
             // first.
             waitFor([&] { return container->read(attendanceListProvider).hasValue(); });
             monitor->correct(QStringLiteral("s1"));
             auto* dialog = shown<AttendanceCorrectionDialog>(monitor);
             listen(attendanceListProvider);
             rereads = {requestsTo("/attendance", "GET", "profiles")};
             dialog->reasonField()->setPlainText(QStringLiteral("Badge reader was down"));
             holdRequests();
             dialog->actionButton()->click();
             return monitor;
         },
         "/attendance", "PATCH", [] {}},
        {"users: create with the softphone provisioned now",
         [&] {
             auto* holder = page(new QWidget(window.get()));
             UserFormDialog::show(*container, holder);
             auto* dialog = shown<UserFormDialog>(holder);
             dialog->nameField()->setText(QStringLiteral("Nina Cruz"));
             dialog->emailField()->setText(QStringLiteral("nina@example.com"));
             // With the switch on, saving takes two requests in turn. Only the first has been sent
             // when the page is left, so the second must go out with no dialog remaining.
             dialog->provisionSwitch()->setChecked(true);
             // Emptied because the counters of the row before would otherwise be expected to grow
             // here as well.
             rereads = {};
             holdRequests();
             dialog->saveButton()->click();
             return holder;
         },
         "/create-user", "POST",
         [&] {
             const auto provisions = sent(QStringLiteral("/provision-sip-credential"), "POST");
             // Stops this check if the count is wrong, as back() below needs an entry. The id
             // u-new was known only from the answer that came after the dialog was deleted.
             ASSERT_EQ(provisions.size(), 1u);
             EXPECT_EQ(bodyOf(provisions.back()).value("user_id", ""), "u-new");
         }},
        {"phone dial pad: save the number to an existing contact",
         [&] {
             resizeWindow(390, 760);
             auto* pad = page(new QWidget(window.get()));
             NumberActionsMenu::run(NumberActionsMenu::NumberAction::save, pad, *container, *router, QStringLiteral("+12125550199"),
                                    [pad, &doneCalls] {
                                        // The callback touches the pad, so it must not run once
                                        // the pad is deleted. This row therefore expects the count
                                        // to stay at zero, while the contact list must still be
                                        // read again.
                                        ++doneCalls;
                                        pad->setProperty("refreshed", true);  // the pad's own member, as render() is
                                    });
             // Searched for in the entire window and not just beneath the pad.
             auto* picker = shown<ContactPickerDialog>();
             const QModelIndex first = picker->list()->model()->index(0, 0);
             // The view paints its entries itself, so there is no child button to click. The mouse
             // click goes to the viewport, at the centre of the first entry.
             QTest::mouseClick(picker->list()->viewport(), Qt::LeftButton, {}, picker->list()->visualRect(first).center());
             auto* form = shown<ContactFormDialog>();
             listen(contactPickerProvider);
             rereads = {[this] { return pickerBuilds; }};
             holdRequests();
             // The form can offer its save action as an icon or as a button; the icon is pressed
             // if it exists and is visible, otherwise the button.
             if (form->saveIconButton() && form->saveIconButton()->isVisible()) {
                 form->saveIconButton()->click();
             } else {
                 form->saveButton()->click();
             }
             return pad;
         },
         "/contacts", "PATCH", [&] { EXPECT_EQ(doneCalls, 0); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Requests of earlier rows would otherwise satisfy the wait for this row's request and be
        // included in its counts.
        transport->requests.clear();
        // A QPointer turns null when its widget is deleted, so the assertion below also catches a
        // page that has already gone.
        QPointer<QWidget> left = row.start();
        ASSERT_TRUE(left) << row.name;
        // A request is recorded when it is sent, even while its answer is held, so the page is
        // known to be left in the middle of it.
        ASSERT_TRUE(waitFor([&] { return !sent(QString::fromLatin1(row.path), row.method).empty(); })) << row.name;
        std::vector<int> counts;
        for (const auto& count : rereads) {
            // Counted before the page goes, so whatever is added later happened after the user
            // left.
            counts.push_back(count());
        }

        // The user goes elsewhere: the page and everything on it is deleted before the answer comes.
        delete left;
        // deleteLater() only posts a deletion. Running those now makes sure that no part of the
        // page survives to receive the answer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
        releaseRequests();
        // Run once more, since objects that waited for the answer may post their own deletion only
        // when it arrives.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();

        for (size_t n = 0; n < rereads.size(); ++n) {
            EXPECT_TRUE(waitFor([&] { return rereads[n]() > counts[n]; })) << row.name << ": re-read " << n << " did not happen";
        }
        // Comes after the waits, because an expectation that something did not happen means little
        // until the answer has been worked through.
        row.expectAfter();
        // Ends this row's listening; otherwise its providers would go on being re-read during the
        // rows that follow.
        watches.clear();
        // Undoes the narrow window of the dial pad row, so that a row does not depend on the one
        // before it.
        resizeWindow(1280, 800);
    }
}

}  // namespace
