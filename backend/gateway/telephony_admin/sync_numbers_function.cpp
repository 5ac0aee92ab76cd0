/*
 * Brings the stored numbers into line with the provider's account. invoke first collects every
 * page through providerNumbers() and only then hands the whole list to the store in one call. That
 * order matters because the store releases rows that the list lacks, so a partial list must never
 * reach it. Any doubt while reading therefore ends in an exception, before the table is touched.
 */
#include "telephony_admin/sync_numbers_function.h"

namespace zelmo::gateway {

QCoro::Task<HttpReply> SyncNumbersFunction::invoke(FunctionCall call) {
    if (!m_store.isSuperAdmin(call.identity.userId())) {
        co_return error(403, "forbidden", QString::fromLatin1(NumberStore::kOnlySuperAdmins));
    }
    QCoro::Task<std::vector<ProviderNumber>> reading = providerNumbers();
    const std::vector<ProviderNumber> numbers = co_await std::move(reading);
    const NumberStore::SyncCounts counts = m_store.sync(numbers);
    // The total counts the entries read from the provider, so it can exceed added plus updated
    // when known rows already agree.
    const auto total = static_cast<long long>(numbers.size());
    co_return HttpReply::json(200, Json{{"message", QStringLiteral("Synced %1 number(s): %2 added, %3 updated, %4 released.")
                                                        .arg(total)
                                                        .arg(counts.added)
                                                        .arg(counts.updated)
                                                        .arg(counts.released)
                                                        .toStdString()},
                                        {"telnyx_total", total},
                                        {"added", counts.added},
                                        {"updated", counts.updated},
                                        {"released", counts.released}});
}

QCoro::Task<std::vector<ProviderNumber>> SyncNumbersFunction::providerNumbers() {
    std::vector<ProviderNumber> numbers;
    for (int page = 1; page <= kMostPages; ++page) {
        // One arg() call: the encoded brackets hold "%" signs that a later arg() would take for markers.
        QCoro::Task<ProviderReply> reading = m_provider.get(QStringLiteral("/v2/phone_numbers?page%1=%2&page%3=%4")
                                                                .arg(NumberProvider::encoded(QStringLiteral("[number]")),
                                                                     QString::number(page),
                                                                     NumberProvider::encoded(QStringLiteral("[size]")),
                                                                     QString::number(kPageSize)));
        const ProviderReply reply = co_await std::move(reading);
        const Json body = reply.json();
        const Json data = body.is_object() ? body.value("data", Json()) : Json();
        const Json meta = body.is_object() ? body.value("meta", Json()) : Json();
        const Json pages = meta.is_object() ? meta.value("total_pages", Json()) : Json();
        // A page the function cannot read would make every number on it look released.
        if (!data.is_array() || !pages.is_number_integer()) {
            throw NumberProvider::notResponding();
        }
        for (const Json& entry : data) {
            const std::optional<ProviderNumber> number = ProviderNumber::fromJson(entry);
            // Unlike a search, a sync cannot skip an unreadable entry: its number would be missing
            // from the list and its row would be released.
            if (!number) {
                throw NumberProvider::notResponding();
            }
            numbers.push_back(*number);
        }
        // With a total of 3, pages 1, 2 and 3 are read and the list is returned after the third. A
        // total of 0 ends after page 1. The total is taken afresh from each reply.
        if (page >= pages.get<long long>()) {
            co_return numbers;
        }
    }
    // Reached when kMostPages pages were read and the provider still reports more; the incomplete
    // list is dropped instead of returned.
    throw NumberProvider::notResponding();
}

}  // namespace zelmo::gateway
