/*
 * Finds the local backend through environment variables and builds clients for it; a signed-in
 * client is a plain one plus a password looked up in the accounts file.
 */
#include "bench_backend.h"

#include "base/json.h"
#include "supabase/memory_session_store.h"
#include "testing/await.h"

#include <QFile>

#include <cstdio>

namespace zelmo::bench {

bool BenchBackend::available(const char* program) {
    // Checks settings only, without contacting the backend: the URL must be set and the admin's
    // password must be found.
    if (qEnvironmentVariable("ZELMO_BACKEND_URL").isEmpty() || password(QString::fromLatin1(kAdmin)).isEmpty()) {
        std::fprintf(stderr, "%s: needs a running backend: source the env file of `backend/run start`\n", program);
        return false;
    }
    return true;
}

QString BenchBackend::password(const QString& email) {
    QFile file(qEnvironmentVariable("ZELMO_BACKEND_ACCOUNTS"));
    // With the variable unset the file name is empty and opening fails, so the password comes back
    // empty.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    for (const Json& entry : Json::parse(file.readAll().toStdString(), nullptr, false)) {
        if (entry.value("email", std::string()) == email.toStdString()) {
            return QString::fromStdString(entry.value("password", std::string()));
        }
    }
    return {};
}

std::unique_ptr<supabase::SupabaseClient> BenchBackend::client() {
    supabase::ClientOptions options;
    // Each client gets a new store, so clients signed in to different accounts do not share a
    // session.
    options.sessionStore = std::make_shared<supabase::MemorySessionStore>();
    return std::make_unique<supabase::SupabaseClient>(QUrl(qEnvironmentVariable("ZELMO_BACKEND_URL")),
                                                      qEnvironmentVariable("ZELMO_BACKEND_ANON_KEY"), options);
}

std::unique_ptr<supabase::SupabaseClient> BenchBackend::signedInClient(const QString& email) {
    auto signedIn = client();
    testing::await(signedIn->auth().signInWithPassword(email, password(email)));
    return signedIn;
}

}  // namespace zelmo::bench
