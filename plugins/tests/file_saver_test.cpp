/*
 * Saves files through the file saver's method channel into a temporary folder and checks where
 * they land, what they are called and what happens when the folder can't be used. Each call passes
 * from `app` to the plug-in on `platform`, and the answer is the full path of the written file.
 * The tests then look at the disk as well as at the answer.
 */
#include "engine/binary_messenger.h"
#include "engine_testing/channel_outcome.h"
#include "plugins/file_saver_plugin.h"

#include <QCborMap>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zelmo;
using engine::testing::settle;

namespace {

class FileSaverTest : public ::testing::Test {
protected:
    FileSaverTest() { engine::BinaryMessenger::link(app, platform); }

    engine::testing::Outcome save(const QString& name, const QString& extension, const QByteArray& bytes) {
        return settle(channel.invokeMethod(
            QStringLiteral("saveFile"),
            QCborMap{{QStringLiteral("name"), name}, {QStringLiteral("extension"), extension}, {QStringLiteral("bytes"), bytes}}));
    }

    QTemporaryDir root;
    // Members are built in this order: the path needs `root`, and the plug-in needs the path and
    // `platform`. Nothing here creates the folder, so the first save has to.
    QString downloads = root.filePath(QStringLiteral("Downloads"));
    engine::BinaryMessenger app;
    engine::BinaryMessenger platform;
    plugins::FileSaverPlugin plugin{platform, QDir(downloads)};
    engine::MethodChannel channel{app, QStringLiteral("zelmo/file_saver")};
};

TEST_F(FileSaverTest, HostileNamesStayInsideTheDownloadsFolder) {
    struct Case {
        QString name;
        QString extension;
        QString expectedFile;
    };
    // The expected names show the rule: separators and line breaks turn into underscores and
    // leading dots go. `../../etc/passwd` becomes `.._.._etc_passwd`, then `_.._etc_passwd`, then
    // gains `.csv`. A name with nothing left, such as `..`, becomes `file`, and an empty extension
    // adds no dot.
    const Case cases[] = {
        {QStringLiteral("../../etc/passwd"), QStringLiteral("csv"), QStringLiteral("_.._etc_passwd.csv")},
        {QStringLiteral("..\\..\\boot.ini"), QStringLiteral("txt"), QStringLiteral("_.._boot.ini.txt")},
        {QStringLiteral("/abs/path"), QStringLiteral("xlsx"), QStringLiteral("_abs_path.xlsx")},
        {QStringLiteral(".."), QStringLiteral("csv"), QStringLiteral("file.csv")},
        {QStringLiteral("report"), QStringLiteral("../csv"), QStringLiteral("report.csv")},
        {QStringLiteral("line\nbreak"), QString(), QStringLiteral("line_break")},
    };
    for (const Case& c : cases) {
        const auto outcome = save(c.name, c.extension, "x");
        ASSERT_TRUE(outcome.ok()) << c.name.toStdString();
        EXPECT_EQ(outcome.value.toString(), QDir(downloads).filePath(c.expectedFile)) << c.name.toStdString();
    }
    // Looks at the parent folder too, where a name that climbed one level would have left an extra
    // entry.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Downloads")});
}

TEST_F(FileSaverTest, NeverOverwritesAnExistingFile) {
    const QString first = save(QStringLiteral("call volume"), QStringLiteral("csv"), "one").value.toString();
    const QString second = save(QStringLiteral("call volume"), QStringLiteral("csv"), "two").value.toString();
    const QString third = save(QStringLiteral("call volume"), QStringLiteral("csv"), "three").value.toString();

    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("call volume.csv"));
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("call volume (1).csv"));
    EXPECT_EQ(QFileInfo(third).fileName(), QStringLiteral("call volume (2).csv"));
    // The numbered names alone don't prove that the first file was left as it was, so its content
    // is read back.
    QFile file(first);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "one");
}

TEST_F(FileSaverTest, UnwritableFolderIsAnError) {
    QFile blocker(root.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    engine::BinaryMessenger a;
    engine::BinaryMessenger p;
    // A separate pair of messengers, because the fixture's plug-in already answers this channel
    // name on `platform`.
    engine::BinaryMessenger::link(a, p);
    plugins::FileSaverPlugin blocked(p, QDir(blocker.fileName()));
    engine::MethodChannel channel(a, QStringLiteral("zelmo/file_saver"));
    const auto outcome = settle(channel.invokeMethod(QStringLiteral("saveFile"), QCborMap{{QStringLiteral("name"), QStringLiteral("x")}}));
    EXPECT_EQ(outcome.errorCode(), QStringLiteral("write_failed"));
}

}  // namespace
