/*
 * Renders the balance and the ledger as one HTML page, built afresh from the account for each
 * request and answered as a file with its own content type.
 */
#include "provider/portal_endpoint.h"

namespace zelmo::telsim {
namespace {

// A value that is not text gives an empty cell. Escaping keeps a "<" in a description from being
// read as markup.
QString escaped(const Json& value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()).toHtmlEscaped() : QString();
}

}  // namespace

QCoro::Task<ProviderResponse> PortalEndpoint::handle(ProviderRequest) {
    const Json& account = m_account.data();
    const Json balance = account.value("balance", Json::object()).is_object() ? account["balance"] : Json::object();
    QString rows;
    const Json charges = account.value("charges", Json::array());
    // Orders append their charges, so walking backwards puts the latest on top. A ledger that is
    // no array gives no rows.
    for (auto it = charges.rbegin(); charges.is_array() && it != charges.rend(); ++it) {
        if (it->is_object()) {
            // One arg() call with several texts fills the places in a single pass, so a "%1"
            // inside a description stays as it is.
            rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3 %4</td></tr>\n")
                        .arg(escaped(it->value("at", Json())), escaped(it->value("description", Json())),
                             escaped(it->value("amount", Json())), escaped(it->value("currency", Json())));
        }
    }
    // The currency fills %2 twice, once for each amount. `rows` is already markup with escaped
    // values and must not be escaped again.
    const QString page =
        QStringLiteral("<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>Telephony portal (local)</title></head>\n"
                       "<body><h1>Billing</h1>\n<section id=\"payment\"><p>Balance: %1 %2</p><p>Credit limit: %3 %2</p>\n"
                       "<p>Payments are not taken by the local stand-in.</p></section>\n"
                       "<section id=\"payment-history\"><h2>Charges</h2><table>\n%4</table></section>\n</body></html>\n")
            .arg(escaped(balance.value("balance", Json("0.00"))), escaped(balance.value("currency", Json("USD"))),
                 escaped(balance.value("credit_limit", Json("0.00"))), rows);
    co_return ProviderResponse::fileOf(page.toUtf8(), QByteArrayLiteral("text/html; charset=utf-8"));
}

}  // namespace zelmo::telsim
