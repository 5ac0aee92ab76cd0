#pragma once

#include "base/json.h"

#include <QString>

#include <functional>

namespace zelmo::telsim {

// The provider account's state (numbers, credentials, balance, … as endpoints add them): one JSON
// object, kept in "account.json" of the state folder and rewritten atomically after every change,
// so it survives a restart. Without a state folder it lives in memory only.
class ProviderAccount {
public:
    explicit ProviderAccount(QString stateDir = {});

    // Reads the saved state; false (with `error` set) when the file exists but cannot be used.
    bool load(QString* error);

    const Json& data() const { return m_data; }
    // Applies `change` and saves the result; false when saving failed (the change stays in memory).
    bool update(const std::function<void(Json&)>& change);

private:
    bool save() const;

    QString m_path;
    Json m_data = Json::object();
};

}  // namespace zelmo::telsim
