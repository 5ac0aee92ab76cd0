#pragma once

#include "db/pg_connection.h"
#include "telephony_admin/provider_number.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelmo::gateway {

// The database side of the telephony administration functions: who may use them, the account's
// settings, and the rows of "phone_numbers" they keep in step with the provider. Each operation is
// one short transaction as the service role; none is held while the provider is asked.
class NumberStore {
public:
    struct Settings {
        std::optional<QString> connectionId;
        std::optional<QString> messagingProfileId;
        std::optional<QString> outboundVoiceProfileId;
    };
    struct Stored {
        QString id;
        QString phoneNumber;
        QString status;
        QString providerId;  // empty when the provider's id is not known
    };
    // A row taken for a purchase: new, or a released row of the same number taken back.
    struct Claim {
        QString id;
        bool created = false;
    };
    struct SyncCounts {
        long long added = 0;
        long long updated = 0;
        long long released = 0;
    };

    // What the functions answer (403) to anyone but an active super admin.
    static constexpr const char* kOnlySuperAdmins = "Only super admins can manage telephony.";

    explicit NumberStore(PgConnection& connection) : m_connection(connection) {}

    bool isSuperAdmin(const QString& userId);
    Settings settings();
    std::optional<Stored> byId(const QString& id);
    // Whether the account holds the number (in any status but "released").
    bool holds(const QString& phoneNumber);
    // Marks `offer`'s number "pending" for its purchase; nothing when the account already holds it
    // (in any status but "released").
    std::optional<Claim> claim(const ProviderNumber& offer);
    // The purchase went through: the row takes what the provider bought. `actor` is the super admin
    // who bought it, whom its audit entry names.
    void complete(const QString& id, const ProviderNumber& bought, const QString& actor);
    // The provider refused the purchase: the row is as it was before the claim.
    void abandon(const Claim& claim);
    // The number left the account: released, with no holder, target or provider id, by `actor`.
    void markReleased(const QString& id, const QString& actor);
    // Makes the table agree with the provider's full list, in one transaction: rows for numbers new
    // to it, known rows updated where they differ, and rows the provider no longer has released.
    SyncCounts sync(const std::vector<ProviderNumber>& numbers);

private:
    PgConnection& m_connection;
};

}  // namespace zelmo::gateway
