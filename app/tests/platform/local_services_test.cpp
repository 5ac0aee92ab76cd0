/*
 * Runs the temporary-file folder and the preferences store against real directories. The first
 * must keep any name it is given inside its own folder. The second must pass a value from one
 * object to the next through its file and report a write that fails. Each test has its own
 * QTemporaryDir, removed when the test ends.
 */
#include "platform/preferences_store.h"
#include "platform/temporary_folder.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zelmo;

namespace {

TEST(LocalServicesTest, TemporaryFilesStayInTheApplicationsTemporaryFolder) {
    QTemporaryDir root;
    TemporaryFolder folder(root.path());
    const QString inside = QDir(root.path()).filePath(QStringLiteral("zelmo"));
    // A plain name, parent steps with either slash, a bare ".." and a null string must all give a
    // path directly inside the zelmo folder.
    for (const QString& name : {QStringLiteral("voicemail-12.mp3"), QStringLiteral("../../etc/passwd"),
                                QStringLiteral("..\\..\\x.wav"), QStringLiteral(".."), QString()}) {
        EXPECT_EQ(QFileInfo(folder.filePath(name)).absolutePath(), inside) << name.toStdString();
    }
}

TEST(LocalServicesTest, PreferencesPersistAndReportAFailedWrite) {
    QTemporaryDir root;
    const QString file = root.filePath(QStringLiteral("prefs.ini"));
    // Each line builds a new store, so the value can only come back through the file.
    ASSERT_TRUE(PreferencesStore(file).setString(QStringLiteral("marlinvox_theme_mode"), QStringLiteral("dark")));
    EXPECT_EQ(PreferencesStore(file).string(QStringLiteral("marlinvox_theme_mode")), QStringLiteral("dark"));
    EXPECT_EQ(PreferencesStore(file).string(QStringLiteral("missing")), std::nullopt);

    QFile blocker(root.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // A regular file stands where the parent folder would be, so the write fails whatever the
    // user's permissions are.
    PreferencesStore unwritable(blocker.fileName() + QStringLiteral("/prefs.ini"));
    EXPECT_FALSE(unwritable.setString(QStringLiteral("k"), QStringLiteral("v")));
}

}  // namespace
