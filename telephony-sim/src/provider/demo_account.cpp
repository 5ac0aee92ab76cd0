/*
 * Fills an account with demo data without overwriting what is there. Credentials and call scripts
 * are merged entry by entry, while the number-related sections are added whole or not at all. All
 * of it happens inside one update() call, whose result is handed back.
 */
#include "telephony_sim/provider/demo_account.h"

#include "provider/demo_numbers.h"

namespace zelmo::telsim {
namespace {

// The username is derived from the id, so "cred-agent" gets "sip-cred-agent".
Json demoCredentials() {
    Json credentials = Json::object();
    for (const char* id : {"cred-super-admin", "cred-agent", "cred-member"}) {
        credentials[id] = Json{{"sip_username", std::string("sip-") + id}, {"revoked", false}};
    }
    return credentials;
}

Json demoScripts() {
    return Json{
        {"+12125550101", {{"outcome", "answer"}, {"ring_ms", 2000}}},
        {"+12125550102", {{"outcome", "busy"}}},
        {"+12125550103", {{"outcome", "no_answer"}}},
        {"+12125550104", {{"outcome", "reject"}, {"ring_ms", 1000}}},
        {"+12125550105", {{"outcome", "answer"}, {"ring_ms", 1000}, {"hang_up_after_s", 20}}},
        {"+12125550107", {{"outcome", "answer"}, {"ring_ms", 1500}}},
        {"+12125550108", {{"outcome", "answer"}, {"ring_ms", 1500}}},
        {"*", {{"outcome", "answer"}, {"ring_ms", 1000}}},
    };
}

// Adds the entries of `defaults` that `data[key]` lacks.
void addMissing(Json& data, const char* key, const Json& defaults) {
    Json& entries = data[key];
    if (!entries.is_object()) {
        entries = Json::object();
    }
    for (const auto& [name, value] : defaults.items()) {
        // An entry that exists is kept as it is, so a revoked demo credential stays revoked. One
        // that was erased counts as missing and comes back at the next install.
        if (!entries.contains(name)) {
            entries[name] = value;
        }
    }
}

}  // namespace

bool installDemoAccount(ProviderAccount& account) {
    return account.update([](Json& data) {
        addMissing(data, "credentials", demoCredentials());
        addMissing(data, "call_scripts", demoScripts());
        const Json numbers = DemoNumbers::account();
        for (const auto& [key, value] : numbers.items()) {
            // Unlike addMissing(), this looks only at the section's key: an existing "inventory"
            // stays untouched even when it is an empty array.
            if (!data.contains(key)) {
                data[key] = value;
            }
        }
    });
}

}  // namespace zelmo::telsim
