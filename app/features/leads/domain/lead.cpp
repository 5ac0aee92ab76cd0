/*
 * Builds a Lead from one JSON row and picks the text it is shown under. Columns go through a
 * RowReader, which throws on a wrong type, so a Lead is returned complete or not at all. Missing
 * optional columns stay empty or take a default.
 */
#include "features/leads/domain/lead.h"

#include "core/data/row_reader.h"
#include "core/utils/phone/phone.h"

namespace zelmo {
Lead Lead::fromMap(const Json& row) {
    const RowReader reader(row, QStringLiteral("leads"));
    Lead lead;
    lead.id = reader.requiredText("id");
    lead.contactId = reader.requiredText("contact_id");
    // Read for their type only: a row that holds something else there is not a lead row.
    reader.text("batch_id");
    reader.text("assigned_agent_id");
    reader.text("created_at");
    reader.embeddedText("booking_categories", "name");

    lead.batchName = reader.embeddedText("lead_batches", "name");
    lead.agentName = reader.embeddedText("agent", "full_name");
    lead.categoryId = reader.text("category_id");
    lead.callStatus = LeadCallStatus::fromWire(reader.text("call_status"));
    // A null count reads as 0, as for a lead not yet tried.
    lead.attemptCount = reader.truncated("attempt_count").value_or(0);
    lead.lastAttemptAt = reader.timestamp("last_attempt_at");
    lead.callbackAt = reader.timestamp("callback_at");
    lead.notes = reader.text("notes");
    if (const auto extra = reader.object("extra_data")) {
        lead.extraData = extra->json();
    }
    // Without a contact the fields below keep their defaults: no name or phone, not dialable, both
    // flags false.
    if (const auto contact = reader.object("contact")) {
        lead.contactName = contact->text("full_name");
        const auto typed = contact->text("phone_primary");
        const auto e164 = contact->text("phone_primary_e164");
        // Must come before the dialable check, which judges the number chosen here.
        lead.contactPhone = e164 ? e164 : typed;
        lead.contactDialable = Phone::isDialable(lead.contactPhone);
        lead.contactEmail = contact->text("email");
        lead.contactCompany = contact->text("company");
        lead.contactIsDnc = contact->boolean("is_dnc").value_or(false);
        lead.contactSmsOptedOut = contact->boolean("sms_opted_out").value_or(false);
    }
    return lead;
}

QString Lead::displayName() const {
    // A name of spaces counts as missing and falls through to the phone.
    if (contactName) {
        const QString trimmed = contactName->trimmed();
        if (!trimmed.isEmpty()) {
            return trimmed;
        }
    }
    if (contactPhone) {
        return *contactPhone;
    }
    return QStringLiteral("Unnamed lead");
}

}  // namespace zelmo
