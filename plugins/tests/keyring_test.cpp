/*
 * Writes, reads and deletes one secret through the secure storage channel with the real keychain
 * backend behind it. The steps depend on each other: the read needs the write, and the last read
 * needs the delete, which also removes the test's entry from the keyring.
 */
#include "engine_testing/desktop_services.h"
#include "engine/binary_messenger.h"
#include "engine_testing/channel_outcome.h"
#include "plugins/keychain_backend.h"
#include "plugins/secure_storage_plugin.h"

#include <QCborMap>
#include <QUuid>

#include <gtest/gtest.h>

using namespace zelmo;
using engine::testing::settle;

namespace {

// Against the real secret service: needs a session bus with an unlocked keyring.
TEST(KeyringTest, SecretRoundTripsThroughTheSystemKeyring) {
    ZELMO_REQUIRE_SERVICE("DBUS_SESSION_BUS_ADDRESS");
    engine::BinaryMessenger app;
    engine::BinaryMessenger platform;
    engine::BinaryMessenger::link(app, platform);
    plugins::SecureStoragePlugin plugin(platform, std::make_unique<plugins::KeychainBackend>(QStringLiteral("Zelmo Call Center tests")),
                                        Clock::system());
    engine::MethodChannel channel(app, QStringLiteral("zelmo/secure_storage"));
    // A random part makes the key new on each run, so an entry left by an interrupted run can't
    // satisfy the read.
    const QString key = QStringLiteral("remembered_pw_%1@example.com").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QCborMap keyOnly{{QStringLiteral("key"), key}};

    // Accents and a symbol outside Latin-1 show that the text survives its encoding both ways.
    const auto written = settle(channel.invokeMethod(QStringLiteral("write"),
                                                     QCborMap{{QStringLiteral("key"), key}, {QStringLiteral("value"), QStringLiteral("pässwörd ✓")}}));
    ASSERT_TRUE(written.ok()) << written.error->message().toStdString();
    EXPECT_EQ(settle(channel.invokeMethod(QStringLiteral("read"), keyOnly)).value.toString(), QStringLiteral("pässwörd ✓"));
    EXPECT_TRUE(settle(channel.invokeMethod(QStringLiteral("delete"), keyOnly)).ok());
    const auto gone = settle(channel.invokeMethod(QStringLiteral("read"), keyOnly));
    // A missing key is a success with a null value, not an error.
    ASSERT_TRUE(gone.ok());
    EXPECT_TRUE(gone.value.isNull());
}

}  // namespace
