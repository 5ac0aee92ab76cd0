#pragma once

#include "base/json.h"
#include "features/leads/domain/lead_call_status.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace zelmo {

// One lead: a row of "leads" with its batch's name, its agent's name and its contact (read with
// LeadRepository::kSelect). The backend creates leads when lists are imported; the application only
// reads them and writes their outcome, callback time and notes. Times are local.
struct Lead {
    QString id;
    QString contactId;
    std::optional<QString> batchName;
    std::optional<QString> agentName;
    std::optional<QString> categoryId;
    LeadCallStatus callStatus = LeadCallStatus::newLead;
    qint64 attemptCount = 0;
    std::optional<QDateTime> lastAttemptAt;
    std::optional<QDateTime> callbackAt;
    std::optional<QString> notes;
    // The sheet's unmapped columns as imported: an object whose keys keep the sheet's column order.
    Json extraData = Json::object();
    std::optional<QString> contactName;
    // The contact's primary number in E.164 form, else as it was typed.
    std::optional<QString> contactPhone;
    // Phone::isDialable(contactPhone), decided once when the row is read.
    bool contactDialable = false;
    std::optional<QString> contactEmail;
    std::optional<QString> contactCompany;
    bool contactIsDnc = false;
    bool contactSmsOptedOut = false;

    // Reads a row. Throws RowTypeError for a row without a text id or contact id, or with any column
    // (also those not kept, and those of the embeds) of the wrong JSON type.
    static Lead fromMap(const Json& row);

    // The contact's name trimmed when it is not blank, else the phone as stored, else "Unnamed lead".
    QString displayName() const;
    // A callback time before `now` while the outcome is still "callback": a lead since booked, called
    // or closed keeps its old callback time, but nobody is waiting for that call any more.
    bool isCallbackDue(const QDateTime& now) const {
        return callStatus == LeadCallStatus::callback && callbackAt && *callbackAt < now;
    }

    bool operator==(const Lead&) const = default;
};

}  // namespace zelmo
