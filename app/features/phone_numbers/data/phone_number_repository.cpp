/*
 * Reads and changes phone numbers through database tables and backend functions, and turns the
 * JSON replies into domain objects. Listing and assigning work on tables directly, while
 * searching, buying and releasing call functions whose replies are checked for an error first.
 * Every method runs its work as a coroutine inside asAppFailure. Those coroutines capture this, so
 * a caller must keep the repository alive until the task has finished.
 */
#include "features/phone_numbers/data/phone_number_repository.h"

#include "core/data/function_reply.h"
#include "core/data/json_values.h"
#include "core/data/row_reader.h"
#include "core/errors/app_failure.h"
#include "core/errors/as_app_failure.h"
#include "core/errors/row_type_error.h"

#include "supabase/order_direction.h"
#include "supabase/supabase_client.h"

namespace zelmo {
namespace {

const QString kTable = QStringLiteral("phone_numbers");

// Hands back the same reference it was given, so the reply must outlive whatever reads the result.
// The function name serves only to label the error.
const Json& objectReply(const Json& reply, const char* function) {
    if (!reply.is_object()) {
        throw RowTypeError(QString::fromLatin1(function), QStringLiteral("an object"));
    }
    return reply;
}

}  // namespace

QCoro::Task<std::vector<OwnedNumber>> PhoneNumberRepository::owned() {
    return asAppFailure([this]() -> QCoro::Task<std::vector<OwnedNumber>> {
        // Released numbers stay in the table and are filtered out by the query, so they never
        // reach the list.
        QCoro::Task<Json> read = m_client.from(kTable)
                                     .select(QString::fromLatin1(kSelect))
                                     .neq(QStringLiteral("status"), QStringLiteral("released"))
                                     .order(QStringLiteral("phone_number"), supabase::ascending)
                                     .execute();
        const Json rows = co_await std::move(read);
        std::vector<OwnedNumber> numbers;
        for (const RowReader& row : RowReader::rows(rows, kTable)) {
            numbers.push_back(OwnedNumber::fromMap(row.json()));
        }
        co_return numbers;
    });
}

QCoro::Task<> PhoneNumberRepository::assign(std::optional<QString> callerIdName, QString numberId,
                                            std::optional<QString> userId) {
    // The arguments are moved into the closure because the work goes on after this method has
    // returned. The same is done in the other methods that take arguments.
    return asAppFailure([this, callerIdName = std::move(callerIdName), numberId = std::move(numberId),
                         userId = std::move(userId)]() mutable -> QCoro::Task<> {
        // The backend moves the routing along with the holder: a number ringing one agent rings the new
        // holder (voicemail without one); a ring group, a forward or voicemail chosen for a held number stay.
        Json values{{"assigned_user_id", textOrNull(userId)}};
        // Without a name the key is left out and the stored name stays. The user key is sent on
        // every call, so a caller changing only the name must still pass the current holder.
        if (callerIdName) {
            values["caller_id_name"] = callerIdName->toStdString();
        }
        // Asking for the id back tells a number that is gone from a write that changed nothing.
        QCoro::Task<Json> update = m_client.from(kTable)
                                       .update(std::move(values))
                                       .eq(QStringLiteral("id"), numberId)
                                       .select(QStringLiteral("id"))
                                       .execute();
        const Json written = co_await std::move(update);
        // An update whose filter matches no row is not an error in itself: it comes back as an
        // empty array, which is turned into a failure here.
        if (!written.is_array() || written.empty()) {
            throw AppFailure(QStringLiteral("That record no longer exists."), QStringLiteral("P0002"));
        }
    });
}

QCoro::Task<> PhoneNumberRepository::release(QString numberId) {
    return asAppFailure([this, numberId = std::move(numberId)]() mutable -> QCoro::Task<> {
        // The confirmation is always sent as true, so any question to the user has to be asked
        // before this method is called.
        QCoro::Task<Json> invoke = m_client.functions().invoke(
            QStringLiteral("release-number"), Json{{"phone_number_id", numberId.toStdString()}, {"confirm", true}});
        const Json reply = co_await std::move(invoke);
        // A call that returns normally can still carry an error in its reply, so the body is
        // checked as well.
        FunctionReply::throwIfError(reply);
    });
}

QCoro::Task<std::vector<AvailableNumber>> PhoneNumberRepository::search(QString areaCode, QString city,
                                                                        QString numberType) {
    return asAppFailure([this, areaCode = std::move(areaCode), city = std::move(city),
                         numberType = std::move(numberType)]() mutable -> QCoro::Task<std::vector<AvailableNumber>> {
        // The search is fixed to US numbers.
        Json body{{"country_code", "US"}};
        // Empty filters are left out instead of being sent as empty text. With area code "212" and
        // no city, the body has area_code but no locality.
        if (!areaCode.isEmpty()) {
            body["area_code"] = areaCode.toStdString();
        }
        if (!city.isEmpty()) {
            body["locality"] = city.toStdString();
        }
        body["number_type"] = numberType.toStdString();
        body["features"] = Json::array({"voice", "sms"});
        QCoro::Task<Json> invoke = m_client.functions().invoke(QStringLiteral("search-numbers"), std::move(body));
        const Json reply = co_await std::move(invoke);
        // Checked before the shape of the reply, so an error sent by the function is reported as
        // such and not as a wrong type.
        FunctionReply::throwIfError(reply);
        std::vector<AvailableNumber> numbers;
        for (const RowReader& item : RowReader(objectReply(reply, "search-numbers"), QStringLiteral("search")).objects("numbers")) {
            numbers.push_back(AvailableNumber::fromMap(item.json()));
        }
        co_return numbers;
    });
}

QCoro::Task<QString> PhoneNumberRepository::buy(QString currency, std::optional<QString> monthlyCost,
                                                QString phoneNumber) {
    return asAppFailure([this, currency = std::move(currency), monthlyCost = std::move(monthlyCost),
                         phoneNumber = std::move(phoneNumber)]() mutable -> QCoro::Task<QString> {
        Json body{{"phone_number", phoneNumber.toStdString()}};
        // An unknown cost is left out of the request. A known one is sent as the text it came as,
        // with no conversion to a number that could round it.
        if (monthlyCost) {
            body["monthly_cost"] = monthlyCost->toStdString();
        }
        body["currency"] = currency.toStdString();
        QCoro::Task<Json> invoke = m_client.functions().invoke(QStringLiteral("buy-number"), std::move(body));
        const Json reply = co_await std::move(invoke);
        FunctionReply::throwIfError(reply);
        const RowReader read(objectReply(reply, "buy-number"), QStringLiteral("buy"));
        // The reply has passed the error check by now, so a missing message gets a fixed text
        // instead of failing the purchase.
        co_return read.text("message").value_or(QStringLiteral("Number purchased."));
    });
}

QCoro::Task<std::vector<AssignableUser>> PhoneNumberRepository::assignableUsers() {
    return asAppFailure([this]() -> QCoro::Task<std::vector<AssignableUser>> {
        // Inactive profiles are left out by the query, so they cannot be offered as holders. Only
        // the three columns named here are requested, so a new field in AssignableUser has to be
        // added to this list too.
        QCoro::Task<Json> read = m_client.from(QStringLiteral("profiles"))
                                     .select(QStringLiteral("id, full_name, role"))
                                     .eq(QStringLiteral("is_active"), true)
                                     .order(QStringLiteral("full_name"), supabase::ascending)
                                     .execute();
        const Json rows = co_await std::move(read);
        std::vector<AssignableUser> users;
        for (const RowReader& row : RowReader::rows(rows, QStringLiteral("profiles"))) {
            users.push_back(AssignableUser::fromMap(row.json()));
        }
        co_return users;
    });
}

}  // namespace zelmo
