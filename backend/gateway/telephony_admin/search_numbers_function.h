#pragma once

#include "functions/edge_function.h"
#include "telephony_admin/number_provider.h"
#include "telephony_admin/number_store.h"

namespace zelmo::gateway {

// "search-numbers" {"country_code" ("US"), "area_code" (three digits), "locality" (up to 64 letters,
// spaces and ".-'"), "number_type" ("local" | "toll_free"), "features" (of "voice", "sms", "mms"),
// "limit" (1…100)}, all optional: the provider's numbers for sale, as {"numbers": [{"phone_number",
// "region", "number_type", "supports_voice", "supports_sms", "supports_mms", "upfront_cost",
// "monthly_cost", "currency"}]}. Super admins only.
class SearchNumbersFunction final : public EdgeFunction {
public:
    SearchNumbersFunction(NumberStore& store, NumberProvider& provider) : m_store(store), m_provider(provider) {}

    QString name() const override { return QStringLiteral("search-numbers"); }
    bool requiresUser() const override { return true; }
    QCoro::Task<HttpReply> invoke(FunctionCall call) override;

    // The provider query for a request body; a 400 FunctionFailure when the body is not usable.
    static QString query(const Json& body);

private:
    NumberStore& m_store;
    NumberProvider& m_provider;
};

}  // namespace zelmo::gateway
