#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>

namespace zelmo {

namespace supabase {
class SupabaseClient;
}

// How the entry routine brings up the backend client and reaches it afterwards. The application
// uses the process-wide instance; tests bring a client of their own.
struct BackendSetup {
    std::function<QCoro::Task<>(QUrl url, QString publishableKey)> initialize;
    std::function<supabase::SupabaseClient*()> client;

    static BackendSetup processWide();
};

}  // namespace zelmo
