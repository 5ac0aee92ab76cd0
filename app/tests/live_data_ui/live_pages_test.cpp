/*
 * Checks that pages keep their widgets, typed text, selection and scroll positions while data
 * changes underneath them. Each parameter describes one page: how to build it, where to type, and
 * whether a revision tick should make it read again. The fixture answers requests from a fixed map
 * of tables and keeps the revision stream's sink, so the test decides when data counts as changed.
 * Answers wait on a manual clock, so a page's requests complete only when the test advances it.
 * The test records the page's state, changes the presence, ticks the revision and then compares.
 */
#include "screen_fixture.h"

#include "features/attendance/presentation/attendance_screen.h"
#include "features/auth/presentation/profile_screen.h"
#include "features/audit/presentation/audit_log_screen.h"
#include "features/booking/presentation/booking_categories_screen.h"
#include "features/booking/presentation/booking_screen.h"
#include "features/calls/presentation/active_calls_screen.h"
#include "features/calls/presentation/call_history_screen.h"
#include "features/calls/presentation/recordings_screen.h"
#include "features/client_sheet/presentation/zelmo_clients_screen.h"
#include "features/contacts/presentation/contacts_screen.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/email/presentation/email_template_editor.h"
#include "features/email/presentation/email_templates_screen.h"
#include "features/email/presentation/smtp_settings_form.h"
#include "features/email/presentation/smtp_settings_screen.h"
#include "features/leads/presentation/leads_screen.h"
#include "features/membership/presentation/member_bills_screen.h"
#include "features/membership/presentation/member_dashboard_screen.h"
#include "features/membership/presentation/member_private_leads_screen.h"
#include "features/membership/presentation/member_subscription_screen.h"
#include "features/membership/presentation/membership_admin_screen.h"
#include "features/payroll/presentation/my_payslips_screen.h"
#include "features/payroll/presentation/payroll_screen.h"
#include "features/permissions/presentation/permissions_screen.h"
#include "features/phone_numbers/presentation/phone_numbers_screen.h"
#include "features/reports/presentation/reports_screen.h"
#include "features/routing/presentation/routing_screen.h"
#include "features/sms/presentation/new_message_dialog.h"
#include "features/sms/presentation/sms_center_screen.h"
#include "features/sms/presentation/sms_history_screen.h"
#include "features/sms/presentation/sms_templates_screen.h"
#include "features/telnyx_settings/presentation/settings_form.h"
#include "features/telnyx_settings/presentation/telnyx_settings_screen.h"
#include "features/users/presentation/users_screen.h"
#include "features/voicemail/presentation/voicemail_screen.h"
#include "shared/providers/database_revision_provider.h"

#include "fake_transport.h"
#include "state/stream_provider.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>

#include <chrono>
#include <functional>
#include <ostream>
#include <map>
#include <optional>
#include <vector>

namespace zelmo::test {
namespace {

// The first sign-in and the later busy profile share this id, so the second one is the same user
// with a new presence rather than another user.
constexpr const char* kOwnId = "u-live";
// Answers take this long on the manual clock, as on a network: a reload is seen in progress.
constexpr std::chrono::milliseconds kLatency{20};
// Appended to whatever the field already holds; the final check looks only at the end of the text,
// so the loaded value does not matter.
const QString kTyped = QStringLiteral(" UNSAVED-EDIT");

// A page of the route table, the form on it that the user types into (if any), and whether its data
// loads again on every database revision (some pages read their rows only on demand).
struct LivePage {
    // Serves as the route to start on and, with its punctuation replaced, as the test's name.
    QString path;
    // Called inside the test, once the container and the router exist; the parameters themselves
    // are created earlier, when the tests are registered.
    std::function<QWidget*(state::ProviderContainer&, routing::Router&)> make;
    // An empty function means the page has no form to check. A function that returns null means
    // the expected form was not found, and that fails the test.
    std::function<QLineEdit*(QWidget* page)> field;
    bool reloadsOnTick = true;
};

// GoogleTest finds this by argument-dependent lookup and prints the path in failure messages;
// without it the parameter would show up as raw bytes.
void PrintTo(const LivePage& live, std::ostream* out) { *out << live.path.toStdString(); }

// Takes the page by value and returns the changed copy, so it can wrap the result of any of the
// builders below.
LivePage readOnDemand(LivePage live) {
    live.reloadsOnTick = false;
    return live;
}

// The last, empty initializer leaves field unset, and reloadsOnTick keeps its default of true;
// readOnDemand() turns that off.
template <class Screen>
LivePage page(const char* path) {
    return {QString::fromLatin1(path),
            [](state::ProviderContainer& container, routing::Router& router) -> QWidget* {
                return new Screen(container, router);
            },
            {}};
}

// A page whose form of type Form (or the page itself) the user types into (its first editable line).
template <class Screen, class Form>
LivePage pageWithForm(const char* path) {
    LivePage live = page<Screen>(path);
    live.field = [](QWidget* shown) -> QLineEdit* {
        // findChild() searches descendants only, so a page that is its own form, as ProfileScreen
        // is here, has to be matched by the cast first.
        auto* form = qobject_cast<Form*>(shown);
        if (!form) {
            form = shown->findChild<Form*>();
        }
        if (!form) {
            return nullptr;
        }
        for (QLineEdit* line : form->template findChildren<QLineEdit*>()) {
            // isVisibleTo() tells whether the line would show if the page did, so lines on hidden
            // parts of the page are passed over. Disabled and read-only lines are skipped because
            // a user could not type there.
            if (line->isVisibleTo(shown) && line->isEnabled() && !line->isReadOnly()) {
                return line;
            }
        }
        // Null makes the test stop with "no form to type into" instead of quietly skipping the
        // typing check.
        return nullptr;
    };
    return live;
}

// A membership administration page, made with its title as the route table does.
LivePage membershipAdmin(const char* path, const char* title) {
    // The title is captured as a QString, so the stored function owns its text when it runs later.
    return {QString::fromLatin1(path),
            [title = QString::fromLatin1(title)](state::ProviderContainer& container, routing::Router& router) -> QWidget* {
                return new MembershipAdminScreen(title, container, router);
            },
            {}};
}

// The rows each table holds in the fake backend; others are empty.
std::map<QString, Json> tableRows() {
    // The ids must agree across tables: the email template and the SMS template below both refer
    // to category c1.
    const Json category = {{"id", "c1"}, {"name", "Consultation"}, {"color", "#0F6CBD"}, {"is_active", true},
                           {"sort_order", 0}};
    Json agents = Json::array();
    // Ids run from a0 to a39. The scroll check covers only areas whose content overflows, so
    // shortening this list can drop a page out of that check without any failure.
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(i);
        agents.push_back({{"id", "a" + n}, {"full_name", "Agent " + n}, {"email", "agent" + n + "@example.com"},
                          {"role", "agent"}, {"presence", "available"}, {"is_active", true}});
    }
    // The keys are matched against the last segment of the request path, so they must be spelled
    // exactly like the tables.
    return {
        {"profiles", agents},
        {"booking_categories", Json::array({category})},
        {"email_templates",
         Json::array({{{"id", "t1"}, {"category_id", "c1"}, {"subject", "Your consultation"}, {"body_html", "<p>Hi</p>"},
                       {"cc", Json::array()}, {"bcc", Json::array()}, {"is_active", true}, {"updated_at", nullptr},
                       {"booking_categories", nullptr}, {"email_attachments", Json::array()}}})},
        {"smtp_settings",
         Json::array({{{"id", "s1"}, {"host", "smtp.example.com"}, {"port", 587}, {"username", "mailer@example.com"},
                       {"encryption", "tls"}, {"from_name", "ZELMO BPO"}, {"from_email", "no-reply@example.com"},
                       {"reply_to", nullptr}, {"is_active", true}, {"password_set", true}, {"updated_at", nullptr},
                       {"updated_by", nullptr}}})},
        {"telnyx_settings", Json::array({{{"id", "x1"}, {"connection_id", "conn-1"}}})},
        {"sms_templates", Json::array({{{"id", "m1"}, {"name", "Reminder"}, {"body", "See you soon"},
                                        {"booking_category_id", "c1"}, {"booking_categories", {{"name", "Consultation"}}}}})},
        {"phone_numbers", Json::array({{{"id", "n1"}, {"phone_number", "+15550100"}}})},
    };
}

// Opens each page against the fake backend as the super admin, types into its form, scrolls and selects
// in its lists, then changes the user's presence and ticks the database revision three times, as a busy
// day does many times a minute.
class LivePagesTest : public ScreenFixture, public ::testing::WithParamInterface<LivePage> {
protected:
    LivePagesTest() : ScreenFixture(QString::fromLatin1(kOwnId)) {
        // The rows are built once and kept inside the handler, so every reload returns the same
        // data and any change on the page comes from the reload itself.
        transport->handler = [rows = tableRows()](const supabase::HttpRequest& request) { return answer(rows, request); };
        // The override replaces the real revision source. It emits 0 as the first revision and
        // keeps the sink for tickRevision() to push later values; if the provider is built again,
        // the newer sink takes over.
        startContainer({state::overrideWith(databaseRevisionProvider, [this](state::Ref&, state::StreamSink<int> sink) {
            sink.add(0);
            m_revision = sink;
        })});
        startRouter({GetParam().path}, GetParam().path);
        signIn(AppRole::superAdmin);
        // Clock and latency are set before the test builds the page, so the page's own requests
        // stay pending until answerRequests() moves the clock.
        transport->clock = &clock;
        transport->latency = kLatency;
    }

    // Lets the requests in flight, and those their answers lead to, be answered.
    void answerRequests() {
        // One round answers the requests that are waiting, and the next answers those sent in
        // response. Five rounds advance 100 ms and so cover a chain of five dependent requests; a
        // page with a longer chain would need more.
        for (int round = 0; round < 5; ++round) {
            clock.advance(kLatency);
            settle();
        }
        // Replaced widgets go once control is back in an event loop; the test has none running.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Query filters are ignored: a read gets all rows of its table, or just the first one when it
    // asks for a single object.
    static supabase::HttpResponse answer(const std::map<QString, Json>& tables, const supabase::HttpRequest& request) {
        using supabase::test::jsonReply;
        const QString path = request.url.path();
        // Checked before the table lookup, because a function's name is also the last path segment
        // and would otherwise be answered as an empty table.
        if (path.contains(QStringLiteral("/functions/v1/"))) {
            return jsonReply(200, Json::object());
        }
        // Section -1 is the text after the last slash, so a path ending in "/rest/v1/profiles"
        // looks up "profiles".
        const auto found = tables.find(path.section(QLatin1Char('/'), -1));
        const Json rows = found != tables.end() ? found->second : Json::array();
        const QByteArray range = "*/" + QByteArray::number(qsizetype(rows.size()));
        // This Accept type asks PostgREST for one object instead of an array. With no rows it
        // replies 406 and PGRST116, which a client can tell apart from an empty list.
        if (supabase::test::headerOf(request, "Accept").contains("vnd.pgrst.object")) {
            if (rows.empty()) {
                return jsonReply(406, {{"code", "PGRST116"}, {"message", "no rows"}});
            }
            return jsonReply(200, rows.front(), {{"Content-Range", range}});
        }
        return jsonReply(200, rows, {{"Content-Range", range}});
    }

    // The counter is raised before it is sent, so the ticks are 1, 2 and 3 after the initial 0 and
    // none repeats the value before it. The answers are then delivered, so the reloads have
    // finished when this returns.
    void tickRevision() {
        if (m_revision) {
            m_revision->add(++m_ticks);
        }
        settle();
        answerRequests();
    }

private:
    // Empty until something reads the revision provider; tickRevision() then sends nothing.
    std::optional<state::StreamSink<int>> m_revision;
    int m_ticks = 0;
};

}  // namespace

// The order matters: type, select, scroll, then take the snapshots, and only then disturb the
// page. A snapshot taken earlier would blame the reloads for changes the test made itself.
TEST_P(LivePagesTest, KeepsWhatTheUserIsDoingThroughPresenceChangesAndReloads) {
    show(GetParam().make(*container, *router), 1500, 1000);
    answerRequests();

    // A QPointer turns null when its widget is deleted, which lets the later checks notice a
    // replaced widget without touching freed memory.
    const QPointer<QLineEdit> field = GetParam().field ? GetParam().field(shownScreen()) : nullptr;
    if (GetParam().field) {
        ASSERT_NE(field, nullptr) << "no form to type into";
        field->setFocus();
        // Moves the cursor to the end without selecting, so the insert adds to the loaded text:
        // "smtp.example.com" becomes "smtp.example.com UNSAVED-EDIT".
        field->end(false);
        field->insert(kTyped);
    }
    // Selecting a row scrolls to it, so the lists are scrolled after.
    std::vector<std::pair<QPointer<QAbstractItemView>, int>> selected;
    for (QAbstractItemView* view : shownScreen()->findChildren<QAbstractItemView*>()) {
        // An empty model has no last row to select, so such views are left out.
        if (view->isVisibleTo(shownScreen()) && view->model() && view->model()->rowCount() > 0) {
            view->setCurrentIndex(view->model()->index(view->model()->rowCount() - 1, 0));
            // Records the row the view ended up on, which need not be the one asked for if the
            // item cannot become current.
            selected.emplace_back(view, view->currentIndex().row());
        }
    }
    std::vector<std::pair<QPointer<QAbstractScrollArea>, int>> scrolled;
    for (QAbstractScrollArea* area : shownScreen()->findChildren<QAbstractScrollArea*>()) {
        QScrollBar* bar = area->verticalScrollBar();
        // A maximum of 0 means everything fits and there is no position to lose.
        if (area->isVisibleTo(shownScreen()) && bar->maximum() > 0) {
            // The middle differs from both ends, so a jump to the top or to the bottom shows: with
            // a maximum of 300 the bar must stay at 150.
            bar->setValue(bar->maximum() / 2);
            scrolled.emplace_back(area, bar->value());
        }
    }
    std::vector<std::pair<QPointer<QWidget>, QString>> widgets;
    for (QWidget* widget : shownScreen()->findChildren<QWidget*>()) {
        // The class name is stored now because a deleted widget can no longer be asked for it.
        widgets.emplace_back(widget, QString::fromLatin1(widget->metaObject()->className()));
    }
    // Counted after the typing, selecting and scrolling, since those may cause reads of their own.
    const std::size_t requestsBefore = transport->requests.size();

    // Same id, name and role as a super admin; the presence is what this step is meant to change.
    signInAs(profile(QString::fromLatin1(kOwnId), QStringLiteral("Dana Demo"), AppRole::superAdmin)
                 .copyWith(AgentPresence::busy));
    // Moving the clock lets follow-up requests be sent as well, so they are included in the count
    // on the next line.
    answerRequests();
    const std::size_t afterPresence = transport->requests.size();
    for (int tick = 0; tick < 3; ++tick) {
        tickRevision();
    }

    EXPECT_EQ(afterPresence, requestsBefore) << "a presence change read data again";
    // Compares in both directions: a page marked as reloading must send at least one request over
    // the three ticks, and a page read on demand must send none.
    EXPECT_EQ(transport->requests.size() > afterPresence, GetParam().reloadsOnTick) << "reloads on a revision tick";
    QStringList recreated;
    for (const auto& [widget, className] : widgets) {
        if (!widget) {
            recreated << className;
        }
    }
    // A rebuilt list can lose dozens of widgets of one class; each class is named once in the
    // message.
    recreated.removeDuplicates();
    EXPECT_TRUE(recreated.isEmpty()) << "widgets re-created: " << recreated.join(QStringLiteral(", ")).toStdString();
    if (field) {
        ASSERT_FALSE(field.isNull());
        EXPECT_TRUE(field->text().endsWith(kTyped)) << field->text().toStdString();
    }
    for (const auto& [area, value] : scrolled) {
        // Stops before the pointer is used, since a deleted area leaves it null.
        ASSERT_FALSE(area.isNull());
        EXPECT_EQ(area->verticalScrollBar()->value(), value);
    }
    for (const auto& [view, row] : selected) {
        ASSERT_FALSE(view.isNull());
        EXPECT_EQ(view->currentIndex().row(), row);
    }
}

// Adds one test per page. A new page belongs here with readOnDemand() if it ignores revision
// ticks, and with pageWithForm() if unsaved typing has to survive.
INSTANTIATE_TEST_SUITE_P(
    RouteTable, LivePagesTest,
    ::testing::Values(page<DashboardScreen>("/"),
                      readOnDemand(pageWithForm<ProfileScreen, ProfileScreen>("/profile")),
                      pageWithForm<EmailTemplatesScreen, EmailTemplateEditor>("/email-templates"),
                      readOnDemand(pageWithForm<SmtpSettingsScreen, SmtpSettingsForm>("/smtp-settings")),
                      readOnDemand(pageWithForm<TelnyxSettingsScreen, SettingsForm>("/telnyx-settings")),
                      page<ZelmoClientsScreen>("/zelmo-clients"),
                      page<SmsTemplatesScreen>("/sms-templates"),
                      page<PhoneNumbersScreen>("/phone-numbers"),
                      page<BookingCategoriesScreen>("/booking-categories"),
                      page<ActiveCallsScreen>("/active-calls"),
                      page<ContactsScreen>("/contacts"),
                      page<BookingScreen>("/booking"),
                      page<SmsCenterScreen>("/sms"),
                      page<RecordingsScreen>("/recordings"),
                      readOnDemand(page<RoutingScreen>("/routing")),
                      readOnDemand(page<AuditLogScreen>("/audit")),
                      page<AttendanceScreen>("/attendance"),
                      page<LeadsScreen>("/leads"),
                      page<UsersScreen>("/users"),
                      page<CallHistoryScreen>("/call-history"),
                      readOnDemand(page<SmsHistoryScreen>("/sms-history")),
                      readOnDemand(page<VoicemailScreen>("/voicemail")),
                      readOnDemand(page<ReportsScreen>("/reports")),
                      readOnDemand(page<PayrollScreen>("/payroll")),
                      readOnDemand(page<MyPayslipsScreen>("/my-payslips")),
                      readOnDemand(page<PermissionsScreen>("/permissions")),
                      readOnDemand(page<MemberDashboardScreen>("/member/dashboard")),
                      readOnDemand(page<MemberPrivateLeadsScreen>("/member/leads")),
                      readOnDemand(page<MemberSubscriptionScreen>("/member/subscription")),
                      readOnDemand(page<MemberBillsScreen>("/member/bills")),
                      readOnDemand(membershipAdmin("/admin/members", "Member Management")),
                      readOnDemand(membershipAdmin("/admin/subscription-plans", "Subscription Plans")),
                      readOnDemand(membershipAdmin("/admin/subscriptions", "Subscriptions")),
                      readOnDemand(membershipAdmin("/admin/billing", "Member Billing")),
                      readOnDemand(membershipAdmin("/admin/payment-submissions", "Payment Reviews")),
                      readOnDemand(membershipAdmin("/admin/payment-settings", "GCash Payment Settings"))),
    [](const ::testing::TestParamInfo<LivePage>& info) {
        // GoogleTest names must be unique, not empty, and made of letters, digits and underscores.
        // "/" would leave nothing after mid(1), so it gets a name of its own.
        QString name = info.param.path == QLatin1String("/") ? QStringLiteral("dashboard") : info.param.path.mid(1);
        // For example, "/admin/subscription-plans" becomes "admin_subscription_plans".
        name.replace(QLatin1Char('-'), QLatin1Char('_')).replace(QLatin1Char('/'), QLatin1Char('_'));
        return name.toStdString();
    });

}  // namespace zelmo::test
