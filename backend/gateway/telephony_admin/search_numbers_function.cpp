/*
 * Turns a search request into a provider query and the provider's answer into a list of numbers
 * for sale. invoke checks the caller, lets query() validate the body and build the path, then
 * passes each entry through ProviderNumber. Bad input leaves query() as an exception before the
 * provider is asked. Nothing is written to the store.
 */
#include "telephony_admin/search_numbers_function.h"

#include "functions/function_failure.h"

#include <QRegularExpression>

namespace zelmo::gateway {
namespace {

constexpr int kDefaultLimit = 50;
constexpr int kLargestLimit = 100;
constexpr qsizetype kLongestLocality = 64;

// A text member, trimmed; empty when absent, null or blank; refused when of another kind.
QString textOf(const Json& body, const char* key, const QString& refusal) {
    const Json value = body.value(key, Json());
    if (value.is_null()) {
        return {};
    }
    if (!value.is_string()) {
        throw FunctionFailure::badInput("invalid_search", refusal);
    }
    return QString::fromStdString(value.get<std::string>()).trimmed();
}

// The size counts UTF-16 units. isLetter() accepts letters of any script, so "São Paulo" passes,
// while digits, commas and "&" do not. Empty text passes and means no locality filter.
bool isLocality(const QString& text) {
    if (text.size() > kLongestLocality) {
        return false;
    }
    for (const QChar c : text) {
        if (!c.isLetter() && c != u' ' && c != u'.' && c != u'-' && c != u'\'') {
            return false;
        }
    }
    return true;
}

// Both markers are filled by one arg() call, so percent signs in the encoded name are not read as
// markers for the value. The leading "&" means this can only follow a first parameter.
QString filter(const QString& name, const QString& value) {
    return QStringLiteral("&filter%1=%2").arg(NumberProvider::encoded(name), NumberProvider::encoded(value));
}

}  // namespace

QString SearchNumbersFunction::query(const Json& body) {
    static const QRegularExpression areaCode(QStringLiteral("^[0-9]{3}$"));
    // Trimming and upper-casing let " us " pass as "US". An absent country is accepted too,
    // because the query below names US in every case.
    const QString country = textOf(body, "country_code", QStringLiteral("The country must be US.")).toUpper();
    if (!country.isEmpty() && country != QLatin1String("US")) {
        throw FunctionFailure::badInput("invalid_country", QStringLiteral("Only US numbers can be searched."));
    }
    const QString area = textOf(body, "area_code", QStringLiteral("The area code must be three digits."));
    if (!area.isEmpty() && !areaCode.match(area).hasMatch()) {
        throw FunctionFailure::badInput("invalid_area_code", QStringLiteral("The area code must be three digits."));
    }
    const QString localityRefusal = QStringLiteral("The city may have up to 64 letters, spaces, dots, hyphens and apostrophes.");
    const QString locality = textOf(body, "locality", localityRefusal);
    if (!isLocality(locality)) {
        throw FunctionFailure::badInput("invalid_locality", localityRefusal);
    }
    const QString type = textOf(body, "number_type", QStringLiteral("The number type must be local or toll_free."));
    if (!type.isEmpty() && type != QLatin1String("local") && type != QLatin1String("toll_free")) {
        throw FunctionFailure::badInput("invalid_number_type", QStringLiteral("The number type must be local or toll_free."));
    }
    const Json features = body.value("features", Json::array());
    const QString featureRefusal = QStringLiteral("Features must be a list of voice, sms and mms.");
    // A null list counts as no features; its elements are checked further down, while the query is
    // built.
    if (!features.is_array() && !features.is_null()) {
        throw FunctionFailure::badInput("invalid_features", featureRefusal);
    }
    const Json limit = body.value("limit", Json(kDefaultLimit));
    // The kind is tested before the value is read. An explicit null is refused, since the default
    // of 50 applies only to an absent member, and so is 50.0, which is not an integer in JSON
    // terms here.
    if (!limit.is_number_integer() || limit.get<long long>() < 1 || limit.get<long long>() > kLargestLimit) {
        throw FunctionFailure::badInput("invalid_limit", QStringLiteral("The limit must be a whole number from 1 to 100."));
    }

    // The country filter comes first and has no "&", which every later filter supplies. A body
    // with only area code "305" gives the country, that code and a limit of 50, in that order.
    QString query = QStringLiteral("filter%1=US").arg(NumberProvider::encoded(QStringLiteral("[country_code]")));
    if (!area.isEmpty()) {
        query += filter(QStringLiteral("[national_destination_code]"), area);
    }
    if (!locality.isEmpty()) {
        query += filter(QStringLiteral("[locality]"), locality);
    }
    if (!type.isEmpty()) {
        query += filter(QStringLiteral("[phone_number_type]"), type);
    }
    for (const Json& feature : features.is_array() ? features : Json::array()) {
        // Comparing a non-string element with text gives unequal, so numbers and nulls are refused
        // here and the get<std::string>() below only sees one of the three names.
        if (feature != "voice" && feature != "sms" && feature != "mms") {
            throw FunctionFailure::badInput("invalid_features", featureRefusal);
        }
        query += filter(QStringLiteral("[features][]"), QString::fromStdString(feature.get<std::string>()));
    }
    query += filter(QStringLiteral("[limit]"), QString::number(limit.get<long long>()));
    return QStringLiteral("/v2/available_phone_numbers?") + query;
}

QCoro::Task<HttpReply> SearchNumbersFunction::invoke(FunctionCall call) {
    if (!m_store.isSuperAdmin(call.identity.userId())) {
        co_return error(403, "forbidden", QString::fromLatin1(NumberStore::kOnlySuperAdmins));
    }
    const QString path = query(call.body);
    QCoro::Task<ProviderReply> searching = m_provider.get(path);
    const ProviderReply reply = co_await std::move(searching);
    const Json body = reply.json();
    const Json data = body.is_object() ? body.value("data", Json()) : Json();
    // An empty array is a valid answer and gives an empty list; anything but an array is treated
    // as a provider failure.
    if (!data.is_array()) {
        throw NumberProvider::notResponding();
    }
    Json numbers = Json::array();
    for (const Json& entry : data) {
        // An entry without a usable phone number is skipped, so one bad entry does not cost the
        // caller the rest of the results.
        if (const std::optional<ProviderNumber> number = ProviderNumber::fromJson(entry)) {
            numbers.push_back(number->searchResult());
        }
    }
    co_return HttpReply::json(200, Json{{"numbers", std::move(numbers)}});
}

}  // namespace zelmo::gateway
