/*
 * Supplies the fixed list of sections and screens from which the permissions page builds its cards
 * and rows, made on first use and then shared by reference.
 */
#include "features/permissions/presentation/permission_sections.h"

using namespace Qt::StringLiterals;

namespace zelmo {

const std::vector<PermissionSection>& permissionSections() {
    // Sections and entries appear on the page in this order. Each path is also the key a
    // PermissionRow looks up in the overrides and in builtInRouteRoles(), so it must be spelled
    // exactly as it is there. A path found in neither shows every switch off, while canAccess
    // treats that same path as open.
    static const std::vector<PermissionSection> sections{
        {u"OPERATIONS"_s,
         {{u"Dashboard"_s, u"/"_s},
          {u"Attendance"_s, u"/attendance"_s},
          {u"Contacts"_s, u"/contacts"_s},
          {u"Leads"_s, u"/leads"_s},
          {u"Booking"_s, u"/booking"_s},
          {u"Zelmo Clients"_s, u"/zelmo-clients"_s}}},
        {u"COMMUNICATIONS"_s,
         {{u"Calling Center"_s, u"/calling"_s},
          {u"SMS Center"_s, u"/sms"_s},
          {u"Active Calls"_s, u"/active-calls"_s},
          {u"Call History"_s, u"/call-history"_s},
          {u"SMS History"_s, u"/sms-history"_s},
          {u"Recordings"_s, u"/recordings"_s},
          {u"Voicemail"_s, u"/voicemail"_s}}},
        {u"REPORTS"_s, {{u"Reports"_s, u"/reports"_s}}},
        {u"ADMINISTRATION"_s,
         {{u"Users"_s, u"/users"_s},
          {u"Booking Categories"_s, u"/booking-categories"_s},
          {u"Email Templates"_s, u"/email-templates"_s},
          {u"SMS Templates"_s, u"/sms-templates"_s},
          {u"Phone Numbers"_s, u"/phone-numbers"_s},
          {u"Ring Groups & Routing"_s, u"/routing"_s},
          {u"Telnyx Settings"_s, u"/telnyx-settings"_s},
          {u"SMTP Settings"_s, u"/smtp-settings"_s},
          {u"Audit Log"_s, u"/audit"_s},
          {u"Payroll"_s, u"/payroll"_s}}},
        {u"EVERYONE"_s, {{u"My Payslips"_s, u"/my-payslips"_s}, {u"Profile"_s, u"/profile"_s}}},
    };
    return sections;
}

}  // namespace zelmo
