#pragma once

#include "features/phone_numbers/domain/assignable_user.h"
#include "features/phone_numbers/domain/available_number.h"
#include "features/phone_numbers/domain/owned_number.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace zelmo {

namespace supabase {
class SupabaseClient;
}

// The account's numbers: read and assigned in the "phone_numbers" table, searched, bought and released
// through the backend's functions (which hold the provider's key). Every failure leaves as AppFailure.
class PhoneNumberRepository {
public:
    static constexpr const char* kSelect =
        "id, phone_number, telnyx_number_id, country_code, number_type, supports_voice, supports_sms, supports_mms, "
        "connection_id, messaging_profile_id, caller_id_name, assigned_user_id, routing_type, monthly_cost, status, "
        "purchased_at, assigned:profiles!phone_numbers_assigned_user_id_fkey(full_name)";

    explicit PhoneNumberRepository(supabase::SupabaseClient& client) : m_client(client) {}

    // Every number not released, by number from high to low.
    QCoro::Task<std::vector<OwnedNumber>> owned();
    // Assigns the number to the user (none: unassigned); a caller-ID name of none keeps the stored one.
    // A number that rang its holder, or went to voicemail for want of one, rings the new holder (or
    // goes to voicemail); any other routing stays. Throws "That record no longer exists." when no row
    // was changed.
    QCoro::Task<> assign(std::optional<QString> callerIdName, QString numberId, std::optional<QString> userId);
    QCoro::Task<> release(QString numberId);
    // Blank area code and city are left out of the search.
    QCoro::Task<std::vector<AvailableNumber>> search(QString areaCode, QString city, QString numberType);
    // The backend's confirmation, "Number purchased." when it sends none.
    QCoro::Task<QString> buy(QString currency, std::optional<QString> monthlyCost, QString phoneNumber);
    QCoro::Task<std::vector<AssignableUser>> assignableUsers();

private:
    supabase::SupabaseClient& m_client;
};

}  // namespace zelmo
