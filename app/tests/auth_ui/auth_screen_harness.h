#pragma once

#include "base/manual_clock.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "platform/preferences_store.h"
#include "platform/secure_storage_client.h"

#include "routing/router.h"
#include "state/override.h"
#include "state/provider_container.h"

#include <QHash>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace zelmo {
class ToastHost;
}

namespace zelmo::test {

// What the sign-in and account pages need around them: a shown window in the light theme with a
// toast host on a manual clock, remembered accounts in a private preferences file and a secure
// store behind the secure-storage channel, a router, and the provider container. Usable from any
// test fixture, including the backend ones.
class AuthScreenHarness {
public:
    AuthScreenHarness();
    ~AuthScreenHarness();

    // Serves the secure store from `secrets` instead of a keyring.
    void keepSecretsInMemory();
    // Creates the container with the remembered accounts of this harness and `overrides`.
    void start(std::vector<state::Override> overrides);

    template <class Screen>
    Screen* mount() {
        auto* screen = new Screen(*container, router);
        page->addWidget(screen);
        settle();
        return screen;
    }

    void resize(int width, int height);
    // The message of the toast on screen, or none.
    std::optional<QString> toast() const;
    static void settle();

    QTemporaryDir folder;
    PreferencesStore preferences;
    engine::BinaryMessenger app;
    engine::BinaryMessenger platform;
    SecureStorageClient secureStorage;
    QHash<QString, QString> secrets;
    routing::Router router;
    ManualClock clock;

    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    QVBoxLayout* page = nullptr;
    ToastHost* toasts = nullptr;

private:
    std::optional<engine::MethodChannel> m_memoryStore;
};

}  // namespace zelmo::test
