/*
 * Lists the owned numbers page by page. The filter runs first and the page is cut from its
 * matches, so the totals in "meta" count matches, not all owned numbers. Only the entries of the
 * asked page are put into the API's form.
 */
#include "provider/owned_numbers_endpoint.h"

#include "provider/decoded_query.h"
#include "provider/number_records.h"

namespace zelmo::telsim {
namespace {

constexpr int kDefaultPageSize = 20;
constexpr int kLargestPageSize = 250;

// A whole number from `lowest` to `highest`, `fallback` when absent; nothing when given but unusable.
std::optional<int> wholeIn(const DecodedQuery& query, const QString& name, int lowest, int highest, int fallback) {
    if (!query.has(name)) {
        return fallback;
    }
    bool valid = false;
    const int value = query.value(name).toInt(&valid);
    // toInt gives 0 for text that is no number, so `valid` is what tells a bad value from a real
    // one.
    return valid && value >= lowest && value <= highest ? std::optional(value) : std::nullopt;
}

}  // namespace

QCoro::Task<ProviderResponse> OwnedNumbersEndpoint::handle(ProviderRequest request) {
    const DecodedQuery query(request.query);
    const std::optional<int> page = wholeIn(query, QStringLiteral("page[number]"), 1, 1000000, 1);
    const std::optional<int> size = wholeIn(query, QStringLiteral("page[size]"), 1, kLargestPageSize, kDefaultPageSize);
    if (!page || !size) {
        co_return ProviderResponse::error(400, "10015", "Invalid page",
                                          QStringLiteral("page[number] must be 1 or more and page[size] from 1 to 250."));
    }
    // An absent or empty filter lets each number through; otherwise the whole number must match
    // exactly.
    const std::string only = query.value(QStringLiteral("filter[phone_number]")).toStdString();
    std::vector<Json> numbers;
    for (const Json& entry : m_account.data().value("owned_numbers", Json::array())) {
        if (entry.is_object() && (only.empty() || entry.value("phone_number", Json()) == only)) {
            numbers.push_back(entry);
        }
    }
    const int total = static_cast<int>(numbers.size());
    Json data = Json::array();
    // With 45 matches and a size of 20, page 3 starts at index 40 and holds 5 entries. Page 4
    // would start at 60, so the loop does not run and the list stays empty. Widening before the
    // product keeps a large page number from overflowing an int.
    for (qsizetype i = qsizetype(*page - 1) * *size; i < total && data.size() < std::size_t(*size); ++i) {
        data.push_back(NumberRecords::ownedJson(numbers[std::size_t(i)]));
    }
    ProviderResponse response = ProviderResponse::data(std::move(data));
    // The page count rounds up: (45 + 19) / 20 is 3, and no matches give 0 pages.
    response.body["meta"] = Json{{"page_number", *page},
                                 {"page_size", *size},
                                 {"total_pages", (total + *size - 1) / *size},
                                 {"total_results", total}};
    co_return response;
}

}  // namespace zelmo::telsim
