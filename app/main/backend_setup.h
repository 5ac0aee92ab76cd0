#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>

namespace zelmo {

namespace engine {
class BinaryMessenger;
}
namespace supabase {
class SupabaseClient;
}

// How the entry routine brings up the backend client and reaches it afterwards. The application
// uses the process-wide instance, its session kept through the secure-storage plug-in reached over
// `messenger`; tests bring a client of their own.
struct BackendSetup {
    std::function<QCoro::Task<>(QUrl url, QString publishableKey)> initialize;
    std::function<supabase::SupabaseClient*()> client;

    static BackendSetup processWide(engine::BinaryMessenger& messenger);
};

}  // namespace zelmo
