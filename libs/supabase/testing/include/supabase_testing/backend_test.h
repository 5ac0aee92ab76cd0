#pragma once

#include "supabase/session_store.h"
#include "supabase/supabase_client.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <memory>

namespace zelmo::testing {

struct Account {
    QString role;
    QString email;
    QString password;
};

// Tests against the local backend stand-in. Reads ZELMO_BACKEND_URL, ZELMO_BACKEND_ANON_KEY and
// ZELMO_BACKEND_ACCOUNTS (written by `backend/run start DIR` into DIR/env) and fails every test with
// a clear message when they are missing.
class BackendTest : public ::testing::Test {
protected:
    void SetUp() override;

    // A client with its own session store (in memory unless given), not signed in.
    std::unique_ptr<supabase::SupabaseClient> newClient(std::shared_ptr<supabase::SessionStore> store = nullptr) const;
    // A client signed in as the demo account of `role` (super_admin, admin, agent, member).
    std::unique_ptr<supabase::SupabaseClient> signedIn(const QString& role) const;
    Account account(const QString& role) const;

    // A fresh text to keep this test's rows apart from every other run.
    static QString uniqueTag();

    QString m_url;
    QString m_key;
    QList<Account> m_accounts;
};

}  // namespace zelmo::testing
