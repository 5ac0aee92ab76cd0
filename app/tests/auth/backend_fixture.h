#pragma once

#include "supabase/supabase_client.h"

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <memory>

namespace zelmo::test {

struct Account {
    QString role;
    QString email;
    QString password;
};

// Tests against the local backend stand-in (`backend/run start DIR`, then `source DIR/env`). Every
// test fails with a clear message when ZELMO_BACKEND_URL, ZELMO_BACKEND_ANON_KEY or
// ZELMO_BACKEND_ACCOUNTS is missing.
class BackendTest : public ::testing::Test {
protected:
    void SetUp() override;

    // Not signed in; the session stays in memory.
    std::unique_ptr<supabase::SupabaseClient> newClient() const;
    std::unique_ptr<supabase::SupabaseClient> signedIn(const QString& role) const;
    Account account(const QString& role) const;
    // A fresh text that keeps this run's rows apart from others.
    static QString uniqueTag();

    QString m_url;
    QString m_key;
    QList<Account> m_accounts;
};

// Pumps the event loop until `done` holds; false after `timeoutMs`.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 10000);

}  // namespace zelmo::test
