#pragma once

#include "functions/edge_function.h"
#include "telephony_admin/number_provider.h"
#include "telephony_admin/number_store.h"

namespace zelmo::gateway {

// "sync-numbers" {}: reads every page of the provider's list of the account's numbers first, then
// makes "phone_numbers" agree with it in one transaction (NumberStore::sync). A page that fails
// changes nothing. Answers {"message", "telnyx_total", "added", "updated", "released"}. Super
// admins only.
class SyncNumbersFunction final : public EdgeFunction {
public:
    // Pages of this many numbers, at most this many pages (a provider that never says "last page"
    // cannot keep the function going).
    static constexpr int kPageSize = 250;
    static constexpr int kMostPages = 200;

    SyncNumbersFunction(NumberStore& store, NumberProvider& provider) : m_store(store), m_provider(provider) {}

    QString name() const override { return QStringLiteral("sync-numbers"); }
    bool requiresUser() const override { return true; }
    QCoro::Task<HttpReply> invoke(FunctionCall call) override;

private:
    QCoro::Task<std::vector<ProviderNumber>> providerNumbers();

    NumberStore& m_store;
    NumberProvider& m_provider;
};

}  // namespace zelmo::gateway
