#pragma once

#include "supabase/supabase_client.h"

#include <QString>

#include <memory>

namespace zelmo::bench {

// The local backend of `backend/run start`, once its env file is sourced.
class BenchBackend {
public:
    BenchBackend() = delete;

    static constexpr const char* kAdmin = "admin@zelmo.local";

    // Whether the env file is sourced; otherwise says so on stderr, prefixed by `program`.
    static bool available(const char* program);
    // A demo account's password, from the accounts file the backend wrote; empty when unknown.
    static QString password(const QString& email);
    // A client of the backend with its session in memory, signed in as `email` (waits for it).
    static std::unique_ptr<supabase::SupabaseClient> signedInClient(const QString& email = QString::fromLatin1(kAdmin));
    // A client of the backend with its session in memory, not signed in.
    static std::unique_ptr<supabase::SupabaseClient> client();
};

}  // namespace zelmo::bench
