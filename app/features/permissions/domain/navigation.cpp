/*
 * Defines the sidebar entries of each role as fixed lists of sections. Small helpers build the
 * entries that several roles share, so that path and glyph are written once and only the label or
 * path varies. The section builders run once, when navSectionsFor() is first called, and later
 * calls return references to the same lists. navItemsFor() flattens a role's sections into one
 * list in the same order. Stored access overrides are not consulted here, so these lists are the
 * starting point and not the final word on what a role may open.
 */
#include "features/permissions/domain/navigation.h"

namespace zelmo {
namespace {

// Outlined glyph for the resting state, filled one for the current route.
NavItem item(const char* label, const char* path, const char* glyph) {
    // The glyph name serves twice: "filter_alt" gives "filter_alt_outlined" for the resting state
    // and "filter_alt" for the current route. Both names must therefore exist in the icon set.
    const QString name = QString::fromLatin1(glyph);
    return NavItem(QString::fromLatin1(path), QString::fromUtf8(label), name + QStringLiteral("_outlined"), name);
}

// These paths carry "My ..." labels for agents and members.
NavItem callHistory(const char* label) {
    return item(label, "/call-history", "history");
}
NavItem smsHistory(const char* label) {
    return item(label, "/sms-history", "sms");
}
NavItem recordings(const char* label) {
    return item(label, "/recordings", "graphic_eq");
}

// The path is a parameter because members start at "/member/dashboard" and the other roles at "/".
NavItem dashboard(const char* path) {
    return item("Dashboard", path, "dashboard");
}
NavItem myPayslips() {
    return item("My Payslips", "/my-payslips", "receipt_long");
}
NavItem callingCenter() {
    return item("Calling Center", "/calling", "dialpad");
}
NavItem profile() {
    return item("Profile", "/profile", "person");
}

// Wraps the text as an optional because a section may have no heading; such sections pass
// std::nullopt instead.
std::optional<QString> title(const char* text) {
    return QString::fromLatin1(text);
}

// The sections admins share with super admins.
std::vector<NavSection> managementSections() {
    // Returned by value, so each caller gets its own copy to append to. A change here reaches both
    // admins and super admins. The dashboard stands in a section of its own without a heading.
    return {
        NavSection(std::nullopt, {dashboard("/")}),
        NavSection(title("OPERATIONS"),
                   {
                       item("Attendance", "/attendance", "schedule"),
                       item("Contacts", "/contacts", "contacts"),
                       item("Leads", "/leads", "filter_alt"),
                       item("Booking", "/booking", "event_note"),
                       item("Zelmo Clients", "/zelmo-clients", "grid_view"),
                   }),
        NavSection(title("COMMUNICATIONS"),
                   {
                       callingCenter(),
                       item("SMS Center", "/sms", "forum"),
                       item("Active Calls", "/active-calls", "podcasts"),
                       callHistory("Call History"),
                       item("Voicemail", "/voicemail", "voicemail"),
                       smsHistory("SMS History"),
                       recordings("Recordings"),
                   }),
        NavSection(title("REPORTS"), {item("Reports", "/reports", "insights")}),
    };
}

// The four shared sections come first, then two that only super admins get, which makes six.
std::vector<NavSection> superAdminSections() {
    std::vector<NavSection> sections = managementSections();
    // emplace_back() cannot deduce a type from a bare braced list, so the vector of items is
    // spelled out.
    sections.emplace_back(title("MEMBERSHIP"),
                          std::vector<NavItem>{
                              item("Members", "/admin/members", "person_add"),
                              item("Subscription Plans", "/admin/subscription-plans", "card_membership"),
                              item("Subscriptions", "/admin/subscriptions", "autorenew"),
                              item("Member Billing", "/admin/billing", "receipt_long"),
                              item("Payment Reviews", "/admin/payment-submissions", "task"),
                              item("GCash Settings", "/admin/payment-settings", "qr_code"),
                          });
    sections.emplace_back(title("ADMINISTRATION"),
                          std::vector<NavItem>{
                              item("Users", "/users", "group"),
                              item("Booking Categories", "/booking-categories", "category"),
                              item("Email Templates", "/email-templates", "mark_email_read"),
                              item("SMS Templates", "/sms-templates", "article"),
                              item("Phone Numbers", "/phone-numbers", "tag"),
                              item("Ring Groups & Routing", "/routing", "call_split"),
                              item("Telnyx Settings", "/telnyx-settings", "settings_input_antenna"),
                              item("SMTP Settings", "/smtp-settings", "alternate_email"),
                              item("Audit Log", "/audit", "receipt_long"),
                              item("Permissions", "/permissions", "admin_panel_settings"),
                              myPayslips(),
                              item("Payroll", "/payroll", "lock"),
                          });
    return sections;
}

// Adds the payslips as a fifth section without a heading, where super admins find the same entry
// under "ADMINISTRATION".
std::vector<NavSection> adminSections() {
    std::vector<NavSection> sections = managementSections();
    sections.emplace_back(std::nullopt, std::vector<NavItem>{myPayslips()});
    return sections;
}

// One section without a heading. Several entries lead to the same paths as the admin lists under a
// "My ..." label, such as "/leads" and "/attendance", so a path renamed there must be renamed here
// too.
std::vector<NavSection> agentSections() {
    return {NavSection(std::nullopt, {
                                         dashboard("/"),
                                         item("My Leads", "/leads", "filter_alt"),
                                         item("My Contacts", "/contacts", "contacts"),
                                         item("Booking", "/booking", "event_note"),
                                         callingCenter(),
                                         item("SMS Center", "/sms", "forum"),
                                         callHistory("My Call History"),
                                         item("Voicemail", "/voicemail", "voicemail"),
                                         smsHistory("My SMS History"),
                                         recordings("My Recordings"),
                                         item("My Attendance", "/attendance", "schedule"),
                                         myPayslips(),
                                         profile(),
                                     })};
}

// Members have their own pages under "/member/", yet share "/calling", "/call-history" and
// "/profile" with agents. "My Leads" here is "/member/leads", a different route from the agents'
// "/leads".
std::vector<NavSection> memberSections() {
    return {NavSection(std::nullopt, {
                                         dashboard("/member/dashboard"),
                                         item("My Leads", "/member/leads", "lock_person"),
                                         item("My Subscription", "/member/subscription", "card_membership"),
                                         item("My Bills", "/member/bills", "receipt_long"),
                                         item("Payment History", "/member/payment-history", "payments"),
                                         callingCenter(),
                                         callHistory("My Call History"),
                                         profile(),
                                     })};
}

}  // namespace

// The first call builds all four lists, whichever role it asks for, and C++ makes that
// initialization thread-safe. The references stay valid until the program shuts down, so callers
// may keep them, but the lists cannot change while it runs.
const std::vector<NavSection>& navSectionsFor(AppRole role) {
    static const std::vector<NavSection> superAdmin = superAdminSections();
    static const std::vector<NavSection> admin = adminSections();
    static const std::vector<NavSection> agent = agentSections();
    static const std::vector<NavSection> member = memberSections();
    switch (role) {
    case AppRole::superAdmin:
        return superAdmin;
    case AppRole::admin:
        return admin;
    case AppRole::agent:
        return agent;
    case AppRole::member:
        // Leaves the switch for the return below it, so that every path returns a list; a value
        // matching no case would get the member list as well.
        break;
    }
    return member;
}

// Drops the headings and keeps the order, copying the items so that the caller owns the result.
// For an admin the sections hold 1, 5, 7, 1 and 1 entries, which gives 15 items, starting with the
// dashboard and ending with the payslips.
std::vector<NavItem> navItemsFor(AppRole role) {
    std::vector<NavItem> items;
    for (const NavSection& section : navSectionsFor(role)) {
        items.insert(items.end(), section.items().begin(), section.items().end());
    }
    return items;
}

}  // namespace zelmo
