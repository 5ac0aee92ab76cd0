/*
 * Checks that a SecretStore looks at its file afresh on each read, drops the line ending and
 * refuses a name that is a path. One store lives through the whole test while the file under it is
 * created, rewritten and removed, so a remembered value would show as a stale answer.
 */
#include "secrets/secret_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

using zelmo::gateway::SecretStore;

TEST(SecretStoreTest, EveryReadSeesTheFileAsItIsNow) {
    QTemporaryDir state;
    const SecretStore secrets(state.path());
    EXPECT_EQ(secrets.read(SecretStore::kTelnyxApiKey), std::nullopt);

    QDir(state.path()).mkpath(QStringLiteral("secrets"));
    QFile file(state.filePath(QStringLiteral("secrets/TELNYX_API_KEY")));
    const auto write = [&](const QByteArray& value) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(value);
        file.close();
    };
    write("KEY-one\n");
    EXPECT_EQ(secrets.read(SecretStore::kTelnyxApiKey), QByteArray("KEY-one"));
    write("KEY-two\r\n");
    EXPECT_EQ(secrets.read(SecretStore::kTelnyxApiKey), QByteArray("KEY-two"));
    // A file holding nothing but a line end counts as not set, the same as no file.
    write("\n");
    EXPECT_FALSE(secrets.isSet(SecretStore::kTelnyxApiKey));
    write("KEY-three");
    file.remove();
    EXPECT_FALSE(secrets.isSet(SecretStore::kTelnyxApiKey));

    EXPECT_THROW(secrets.read("../jwt_secret"), std::invalid_argument);
}
