/*
 * Puts the application's route table together and ties it to the guard. A small helper makes the
 * page builders, the table places them inside or outside the shell, and the options add the start
 * page, the redirect and the not-found page. The router passes all of this to its base class, then
 * listens to the three states that the guard's answers depend on. Each change asks for a refresh,
 * and the guard then reads the current state from the container itself.
 */
#include "shell/router/app_router.h"

#include "features/attendance/presentation/attendance_screen.h"
#include "features/audit/presentation/audit_log_screen.h"
#include "features/auth/application/session_controller.h"
#include "features/auth/presentation/login_screen.h"
#include "features/auth/presentation/profile_screen.h"
#include "features/auth/presentation/splash_screen.h"
#include "features/booking/presentation/booking_categories_screen.h"
#include "features/booking/presentation/booking_screen.h"
#include "features/calls/presentation/active_calls_screen.h"
#include "features/calls/presentation/call_history_screen.h"
#include "features/calls/presentation/recordings_screen.h"
#include "features/client_sheet/presentation/zelmo_clients_screen.h"
#include "features/contacts/presentation/contacts_screen.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/email/presentation/email_templates_screen.h"
#include "features/email/presentation/smtp_settings_screen.h"
#include "features/leads/presentation/leads_screen.h"
#include "features/membership/presentation/member_bills_screen.h"
#include "features/membership/presentation/member_dashboard_screen.h"
#include "features/membership/presentation/member_payment_history_screen.h"
#include "features/membership/presentation/member_private_leads_screen.h"
#include "features/membership/presentation/member_subscription_screen.h"
#include "features/membership/presentation/membership_admin_screen.h"
#include "features/payroll/application/payroll_unlock_controller.h"
#include "features/payroll/presentation/my_payslips_screen.h"
#include "features/payroll/presentation/payroll_gate_screen.h"
#include "features/payroll/presentation/payroll_screen.h"
#include "features/permissions/application/permission_providers.h"
#include "features/permissions/presentation/permissions_screen.h"
#include "features/phone_numbers/presentation/phone_numbers_screen.h"
#include "features/reports/presentation/reports_screen.h"
#include "features/routing/presentation/routing_screen.h"
#include "features/sms/presentation/sms_center_screen.h"
#include "features/sms/presentation/sms_history_screen.h"
#include "features/sms/presentation/sms_templates_screen.h"
#include "features/softphone/presentation/calling_center_screen.h"
#include "features/telnyx_settings/presentation/telnyx_settings_screen.h"
#include "features/users/presentation/users_screen.h"
#include "features/voicemail/presentation/voicemail_screen.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/not_found_screen.h"
#include "shell/app_shell.h"
#include "shell/router/route_guard.h"

#include "state/provider_container.h"

using namespace Qt::StringLiterals;

namespace zelmo {
namespace {

// Builds the route table's pages. Screens take the container and the router; the router is only
// called on once it is fully built, when the router view asks for a page.
struct Mount {
    state::ProviderContainer* container;
    AppRouter* router;

    template <class Screen>
    routing::ScreenBuilder screen() const {
        // The helper is captured by value, that is, as its two pointers. The router's constructor
        // passes in a temporary that is gone when a page is first asked for, so capturing "this"
        // here would leave the builder with a dangling pointer. The container and the router
        // themselves must outlive the builder.
        return [at = *this](const routing::RouteState&) -> QWidget* { return new Screen(*at.container, *at.router); };
    }

    template <class Shell>
    routing::ShellBuilder shell() const {
        // The same capture by value as for screens, but the result is a RouteShell, which the
        // table wraps around a group of routes instead of one page.
        return [at = *this](const routing::RouteState&) -> routing::RouteShell* {
            return new Shell(*at.container, *at.router);
        };
    }

    // One section of the membership administration, which the super admin's pages share; the
    // title selects the section.
    routing::ScreenBuilder membershipAdmin(const QString& title) const {
        // The title is copied into the builder as well, because it is the one thing that tells the
        // six administration routes apart: they all build the same screen class.
        return [at = *this, title](const routing::RouteState&) -> QWidget* {
            return new MembershipAdminScreen(title, *at.container, *at.router);
        };
    }

    // Unknown addresses, and the rare location the guard cannot place, show the not-found page.
    static routing::ErrorPageBuilder notFound() {
        return [](const routing::RouteState&, const routing::RouteError&) -> QWidget* { return new NotFoundScreen; };
    }
};

// The session state as one session's router follows it. Session-scoped, unlike the session itself, so
// a router whose session has ended hears nothing of the next one.
const state::Provider<SessionState> routedSessionProvider{
    "routedSession", [](state::Ref& ref) { return ref.watch(sessionControllerProvider); }};

routing::Route route(const QString& path, routing::ScreenBuilder builder) {
    return routing::Route{path, std::move(builder)};
}

// Lists every page for every role; which of them a user may open is left to the guard. The guard
// compares paths as literal text, among them "/splash", "/login", "/payroll/gate",
// "/member/dashboard" and "/", so renaming one of these here needs the same change there.
std::vector<routing::RouteNode> routes(const Mount& at) {
    // The guard's payroll lock goes by the prefix "/payroll" and exempts only the gate. A new
    // route that starts this way is locked as well, whereas "/my-payslips" does not match and
    // stays outside the lock.
    std::vector<routing::RouteNode> signedIn{
        route(u"/"_s, at.screen<DashboardScreen>()),
        route(u"/attendance"_s, at.screen<AttendanceScreen>()),
        route(u"/contacts"_s, at.screen<ContactsScreen>()),
        route(u"/calling"_s, at.screen<CallingCenterScreen>()),
        route(u"/phone-numbers"_s, at.screen<PhoneNumbersScreen>()),
        route(u"/leads"_s, at.screen<LeadsScreen>()),
        route(u"/booking"_s, at.screen<BookingScreen>()),
        route(u"/email-templates"_s, at.screen<EmailTemplatesScreen>()),
        route(u"/smtp-settings"_s, at.screen<SmtpSettingsScreen>()),
        route(u"/sms"_s, at.screen<SmsCenterScreen>()),
        route(u"/sms-templates"_s, at.screen<SmsTemplatesScreen>()),
        route(u"/zelmo-clients"_s, at.screen<ZelmoClientsScreen>()),
        route(u"/active-calls"_s, at.screen<ActiveCallsScreen>()),
        route(u"/call-history"_s, at.screen<CallHistoryScreen>()),
        route(u"/recordings"_s, at.screen<RecordingsScreen>()),
        route(u"/voicemail"_s, at.screen<VoicemailScreen>()),
        route(u"/routing"_s, at.screen<RoutingScreen>()),
        route(u"/sms-history"_s, at.screen<SmsHistoryScreen>()),
        route(u"/audit"_s, at.screen<AuditLogScreen>()),
        route(u"/reports"_s, at.screen<ReportsScreen>()),
        route(u"/booking-categories"_s, at.screen<BookingCategoriesScreen>()),
        route(u"/users"_s, at.screen<UsersScreen>()),
        route(u"/telnyx-settings"_s, at.screen<TelnyxSettingsScreen>()),
        route(u"/profile"_s, at.screen<ProfileScreen>()),
        route(u"/member/dashboard"_s, at.screen<MemberDashboardScreen>()),
        route(u"/member/leads"_s, at.screen<MemberPrivateLeadsScreen>()),
        route(u"/member/subscription"_s, at.screen<MemberSubscriptionScreen>()),
        route(u"/member/bills"_s, at.screen<MemberBillsScreen>()),
        route(u"/member/payment-history"_s, at.screen<MemberPaymentHistoryScreen>()),
        route(u"/admin/members"_s, at.membershipAdmin(u"Member Management"_s)),
        route(u"/admin/subscription-plans"_s, at.membershipAdmin(u"Subscription Plans"_s)),
        route(u"/admin/subscriptions"_s, at.membershipAdmin(u"Subscriptions"_s)),
        route(u"/admin/billing"_s, at.membershipAdmin(u"Member Billing"_s)),
        route(u"/admin/payment-submissions"_s, at.membershipAdmin(u"Payment Reviews"_s)),
        route(u"/admin/payment-settings"_s, at.membershipAdmin(u"GCash Payment Settings"_s)),
        route(u"/permissions"_s, at.screen<PermissionsScreen>()),
        route(u"/payroll/gate"_s, at.screen<PayrollGateScreen>()),
        route(u"/payroll"_s, at.screen<PayrollScreen>()),
        route(u"/my-payslips"_s, at.screen<MyPayslipsScreen>()),
    };
    // Splash and login stand outside the shell, since they are shown while there is no signed-in
    // user whose navigation could be drawn around them. All other pages share the one shell route.
    std::vector<routing::RouteNode> table{
        route(u"/splash"_s, at.screen<SplashScreen>()),
        route(u"/login"_s, at.screen<LoginScreen>()),
        routing::ShellRoute{at.shell<AppShell>(), std::move(signedIn)},
    };
    return table;
}

routing::RouterOptions routerOptions(const Mount& at, const Clock& clock) {
    routing::RouterOptions options;
    // The guard leaves the splash page alone while the session is being restored. When that ends,
    // the session listener refreshes the router and the guard moves on: to "/login" without a
    // profile, otherwise to the home page of the role, such as "/member/dashboard" for a member.
    options.initialLocation = u"/splash"_s;
    // The guard lives inside the redirect function and holds only pointers to the container and
    // the clock, so both must outlive the router. It keeps no session data, which is why one guard
    // can serve every navigation.
    options.redirect = [guard = RouteGuard(*at.container, clock)](const routing::RouteState& state) {
        return guard.redirect(state);
    };
    options.errorBuilder = Mount::notFound();
    return options;
}

}  // namespace

// The base class is constructed first, so the pointer to this router is handed out before the
// router is complete. That works because the builders only store it; nothing in the table or the
// options may call through it during construction.
AppRouter::AppRouter(state::ProviderContainer& container, const Clock& clock, QObject* parent)
    : Router(routes(Mount{&container, this}), routerOptions(Mount{&container, this}, clock), parent) {
    // The listeners ignore the new value, as the guard reads all three states again on each run.
    // They are set up in the body, after the base class is complete, because refresh needs a
    // working router.
    m_session = container.listen(routedSessionProvider, [this](const SessionState&) { refresh(); });
    // If payroll locks again while "/payroll" is open, this refresh makes the guard answer
    // "/payroll/gate", and the page is left without any action by the user.
    m_payrollLock = container.listen(payrollUnlockProvider, [this](const PayrollUnlockState&) { refresh(); });
    m_overrides =
        container.listen(permissionOverridesProvider, [this](const std::optional<RouteOverrides>&) { refresh(); });
}

const state::Provider<std::shared_ptr<routing::Router>> appRouterProvider{
    "appRouter",
    [](state::Ref& ref) -> std::shared_ptr<routing::Router> {
        // The clock is read once and not watched, so the router is not tied to changes of the
        // clock provider. The router keeps a reference to the container that creates it.
        return std::make_shared<AppRouter>(ref.container(), *ref.read(uiClockProvider));
    }};

}  // namespace zelmo
