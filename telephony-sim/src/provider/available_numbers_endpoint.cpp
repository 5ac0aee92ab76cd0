/*
 * Searches the account's inventory and answers with one page of matches. The limit is checked
 * first, then the query becomes a Filters value that each entry is tested against, and the matches
 * are converted by NumberRecords.
 */
#include "provider/available_numbers_endpoint.h"

#include "provider/decoded_query.h"
#include "provider/number_records.h"

namespace zelmo::telsim {
namespace {

constexpr int kDefaultLimit = 20;
constexpr int kLargestLimit = 100;

struct Filters {
    QString country;
    QString areaCode;
    QString locality;
    QString numberType;
    QStringList features;
    QString digits;
};

// A missing key or a value that is not text reads as empty, so such an entry fails a filter that
// is set on that key.
QString textOf(const Json& entry, const char* key) {
    const Json value = entry.value(key, Json());
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// The entry must offer each wanted feature. An empty wanted list passes even if the entry's
// features are malformed, since the loop never runs.
bool hasFeatures(const Json& entry, const QStringList& wanted) {
    const Json offered = entry.value("features", Json::array());
    for (const QString& feature : wanted) {
        if (!offered.is_array() || std::find(offered.begin(), offered.end(), Json(feature.toStdString())) == offered.end()) {
            return false;
        }
    }
    return true;
}

// An empty filter lets everything through, and the ones that are set must all match. For
// "+12125550100" and area code "212", mid(2, 3) skips "+1" and yields "212", which matches.
bool matches(const Json& entry, const Filters& filters) {
    const QString number = textOf(entry, "phone_number");
    // North American numbers: the area code follows "+1".
    return (filters.country.isEmpty() || textOf(entry, "country_code") == filters.country) &&
           (filters.areaCode.isEmpty() || number.mid(2, filters.areaCode.size()) == filters.areaCode) &&
           (filters.locality.isEmpty() || textOf(entry, "locality").compare(filters.locality, Qt::CaseInsensitive) == 0) &&
           (filters.numberType.isEmpty() || textOf(entry, "number_type") == filters.numberType) &&
           (filters.digits.isEmpty() || number.contains(filters.digits)) && hasFeatures(entry, filters.features);
}

}  // namespace

QCoro::Task<ProviderResponse> AvailableNumbersEndpoint::handle(ProviderRequest request) {
    const DecodedQuery query(request.query);
    int limit = kDefaultLimit;
    // The default applies only when the parameter is absent. One that is present but not a number
    // is refused.
    if (query.has(QStringLiteral("filter[limit]"))) {
        bool valid = false;
        limit = query.value(QStringLiteral("filter[limit]")).toInt(&valid);
        if (!valid || limit < 1 || limit > kLargestLimit) {
            co_return ProviderResponse::error(400, "10015", "Invalid filter",
                                              QStringLiteral("filter[limit] must be a whole number from 1 to 100."));
        }
    }
    const Filters filters{query.value(QStringLiteral("filter[country_code]")),
                          query.value(QStringLiteral("filter[national_destination_code]")),
                          query.value(QStringLiteral("filter[locality]")),
                          query.value(QStringLiteral("filter[phone_number_type]")),
                          query.values(QStringLiteral("filter[features][]")),
                          query.value(QStringLiteral("filter[phone_number][contains]"))};
    Json numbers = Json::array();
    int total = 0;
    for (const Json& entry : m_account.data().value("inventory", Json::array())) {
        if (!entry.is_object() || !matches(entry, filters)) {
            continue;
        }
        // Counted before the limit is applied, so the loop must run to the end: 25 matches with a
        // limit of 20 give 20 numbers and a total_results of 25.
        ++total;
        if (static_cast<int>(numbers.size()) < limit) {
            numbers.push_back(NumberRecords::availableJson(entry));
        }
    }
    ProviderResponse response = ProviderResponse::data(std::move(numbers));
    response.body["metadata"] = Json{{"total_results", total}};
    co_return response;
}

}  // namespace zelmo::telsim
