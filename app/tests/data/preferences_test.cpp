/*
 * Checks that settings written through one store come back with their types from another store on
 * the same INI file, and that text which is not an exact boolean or integer reads as none. The
 * first test writes with the setters; the second writes the file by hand to control the raw text.
 */
#include "platform/preferences_store.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <limits>

namespace zelmo {
namespace {

TEST(PreferencesStore, KeepsBooleansAndIntegersAcrossInstances) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("prefs.ini"));
    {
        // Lives only in this block, so the reads after it go through a separate instance.
        PreferencesStore store(file);
        ASSERT_TRUE(store.setBoolean(QStringLiteral("sidebar_collapsed"), true));
        ASSERT_TRUE(store.setBoolean(QStringLiteral("sounds"), false));
        ASSERT_TRUE(store.setInteger(QStringLiteral("ring_volume"), -42));
        ASSERT_TRUE(store.setInteger(QStringLiteral("big"), std::numeric_limits<qint64>::max()));
        // The comma matters: a bare one splits a value into a list, which has no text, as the next
        // test shows.
        ASSERT_TRUE(store.setString(QStringLiteral("theme"), QStringLiteral("dark, mostly")));
        EXPECT_EQ(store.boolean(QStringLiteral("sidebar_collapsed")), true);  // before the file is read again
    }
    const PreferencesStore store(file);
    EXPECT_EQ(store.boolean(QStringLiteral("sidebar_collapsed")), true);
    EXPECT_EQ(store.boolean(QStringLiteral("sounds")), false);
    EXPECT_EQ(store.integer(QStringLiteral("ring_volume")), -42);
    EXPECT_EQ(store.integer(QStringLiteral("big")), std::numeric_limits<qint64>::max());
    EXPECT_EQ(store.string(QStringLiteral("theme")), QStringLiteral("dark, mostly"));
    // Any value reads as text; only its own kind reads typed.
    EXPECT_EQ(store.string(QStringLiteral("sounds")), QStringLiteral("false"));
    EXPECT_EQ(store.integer(QStringLiteral("sounds")), std::nullopt);
    EXPECT_EQ(store.boolean(QStringLiteral("ring_volume")), std::nullopt);
    EXPECT_EQ(store.boolean(QStringLiteral("theme")), std::nullopt);
    EXPECT_EQ(store.integer(QStringLiteral("missing")), std::nullopt);
}

TEST(PreferencesStore, AWronglyTypedStoredValueReadsAsAbsent) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("prefs.ini"));
    QFile ini(file);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[General]\n"
              "yes=True\none=1\nplus=+5\nzeros=007\nfraction=2.5\nhuge=99999999999999999999\n"
              "list=a,b\nempty=\nminus=-0\n");
    // Closing flushes QFile's buffer, so the store finds the whole text on disk.
    ini.close();
    const PreferencesStore store(file);
    for (const char* key : {"yes", "one", "empty", "list"}) {
        EXPECT_EQ(store.boolean(QString::fromLatin1(key)), std::nullopt) << key;
    }
    // Plus signs, leading zeros and -0 are refused although they could be read as 5, 7 and 0. The
    // huge value is beyond a qint64, whose limit is about 9.22e18.
    for (const char* key : {"plus", "zeros", "fraction", "huge", "empty", "list", "yes", "minus"}) {
        EXPECT_EQ(store.integer(QString::fromLatin1(key)), std::nullopt) << key;
    }
    EXPECT_EQ(store.integer(QStringLiteral("one")), 1);
    EXPECT_EQ(store.string(QStringLiteral("list")), std::nullopt);
}

}  // namespace
}  // namespace zelmo
