/*
 * Checks how random bytes become a password, once with scripted bytes and once with the real
 * source. The scripted run fixes which bytes are refused and how many are drawn; the other makes
 * 10000 passwords and checks their length, character classes and uniqueness.
 */
#include "features/users/data/password_generator.h"
#include "features/users/data/user_repository.h"

#include <gtest/gtest.h>

#include <QSet>

#include <deque>

namespace zelmo {
namespace {

// Bytes from a script, then zeros; counts how many were drawn.
struct ScriptedBytes {
    std::deque<int> bytes;
    int drawn = 0;

    // The returned function keeps a pointer to this object, so the script must outlive the
    // generator using it.
    PasswordGenerator::ByteSource source() {
        return [this] {
            ++drawn;
            if (bytes.empty()) {
                return std::uint8_t{0};
            }
            const int next = bytes.front();
            bytes.pop_front();
            return static_cast<std::uint8_t>(next);
        };
    }
};

// The shuffle moves the characters about, so passwords are compared by content and not by
// position.
QString sorted(QString text) {
    std::sort(text.begin(), text.end());
    return text;
}

TEST(PasswordGenerator, BytesInTheIncompleteLastBlockAreDrawnAgainNotFolded) {
    ScriptedBytes script;
    // One per class; the upper-case letters (24) refuse 240..255 before taking 23 ("Z").
    script.bytes = {240, 255, 23, 0, 0, 0};
    // Ten picks from the 69 characters: 207 and 255 would fold to "A" and "e"; 206 is the last, "+".
    for (int i = 0; i < 10; ++i) {
        script.bytes.insert(script.bytes.end(), {207, 255, 206});
    }
    const QString password = PasswordGenerator(script.source()).generate();
    EXPECT_EQ(sorted(password), sorted(QStringLiteral("Za2!++++++++++")));
    // Six bytes give the four class characters, since two are refused. Ten picks take three bytes
    // apiece, two refused and one kept. The 13 shuffle draws come from the zeros after the script.
    EXPECT_EQ(script.drawn, 6 + 30 + 13);  // the shuffle draws once per position
}

TEST(PasswordGenerator, EveryPasswordHasTheLengthTheClassesAndOnlyTheAlphabet) {
    const QString classes[] = {QLatin1String(PasswordGenerator::kUpper), QLatin1String(PasswordGenerator::kLower),
                               QLatin1String(PasswordGenerator::kDigits), QLatin1String(PasswordGenerator::kSymbols)};
    const QString alphabet = classes[0] + classes[1] + classes[2] + classes[3];
    // 207 = 3 * 69 is the first refused byte in the test above, so its script depends on this
    // size.
    ASSERT_EQ(alphabet.size(), 69);
    QSet<QString> seen;
    for (int i = 0; i < 10000; ++i) {
        const QString password = UserRepository::generatePassword();
        ASSERT_EQ(password.size(), PasswordGenerator::kLength) << password.toStdString();
        for (const QString& characters : classes) {
            ASSERT_TRUE(std::any_of(password.begin(), password.end(), [&](QChar c) { return characters.contains(c); }))
                << password.toStdString();
        }
        ASSERT_TRUE(std::all_of(password.begin(), password.end(), [&](QChar c) { return alphabet.contains(c); }))
            << password.toStdString();
        seen.insert(password);
    }
    EXPECT_EQ(seen.size(), 10000);
}

}  // namespace
}  // namespace zelmo
