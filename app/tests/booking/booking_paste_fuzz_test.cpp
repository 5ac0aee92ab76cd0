/*
 * Feeds generated and hand-built hostile texts to BookingPasteParser and checks properties of the
 * result instead of exact values. PasteFuzz makes the texts from one seeded random engine, by
 * editing a valid example, by building key lines or by decoding random bytes. Each text goes
 * through checkParse, which parses it twice under a fixed clock and checks the range of whatever
 * was filled. A second test sends texts of about a million characters through the same check and
 * times them.
 */
#include "features/booking/domain/booking_paste_parser.h"

#include "base/manual_clock.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <random>

namespace zelmo {
namespace {

const QString kExample = QStringLiteral(
    "ALOHA\nNAME:      corwin halvey\nAGE:       56 / LT / US\nNUMBER:    2125550142  safe cl\n"
    "SCHEDULE:  tom august 1 // 1:30pm PST\nSTATUS: married\nEMAIL: <a.b@c.de>\nLEADS: x\nDIALER: y\nAGENT: z");

// Characters the format gives meaning to, line breaks of every kind, other scripts' digits, lone
// surrogates and controls.
const QString kAlphabet = QStringLiteral(
    "aAmMpPtToOsSzZ019 \t\r\n:/#,;.-+()<>@_%\u00DF\u0130\u0665\u0966\uFF11\u2028\u2029\u00A0\u3000")
    + QChar(0) + QChar(0xD800) + QChar(0xDC00) + QChar(0x7F);

// The nine keys of the example above come first, then near misses and strangers, so generated
// lines carry unfamiliar keys as well.
const char* const kKeys[] = {"NAME", "AGE", "NUMBER", "SCHEDULE", "STATUS", "EMAIL", "LEADS", "DIALER",
                             "AGENT", "Name", "a g e", "#/", "X"};

class PasteFuzz {
public:
    // A fixed seed repeats the same sequence on a given standard library, so a reported round can
    // be run again. Adding or moving a draw shifts the texts that come after it.
    explicit PasteFuzz(unsigned seed) : m_random(seed) {}

    // n must be at least 1, because the distribution needs a range that is not empty. Callers
    // drawing from a text's size either guard the empty text or add 1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    QChar anyChar() { return kAlphabet[below(int(kAlphabet.size()))]; }

    QString mutated(QString text) {
        const int edits = 1 + below(12);
        for (int i = 0; i < edits; ++i) {
            // An empty text takes part too: the position is 0, insertion works there, removal does
            // nothing, and replacement alone needs its guard because it indexes a character.
            const qsizetype at = text.isEmpty() ? 0 : below(int(text.size()));
            switch (below(4)) {
            case 0: text.insert(at, anyChar()); break;
            case 1: text.remove(at, 1 + below(4)); break;
            case 2: if (!text.isEmpty()) text[at] = anyChar(); break;
            // Copies up to 19 characters from elsewhere in the text, which can duplicate keys or
            // split values. A start equal to the size copies nothing.
            default: text.insert(at, text.mid(below(int(text.size()) + 1), below(20))); break;
            }
        }
        return text;
    }

    QString keyLines() {
        QString text;
        const int lines = below(12);
        for (int i = 0; i < lines; ++i) {
            text += QString::fromLatin1(kKeys[below(int(std::size(kKeys)))]);
            text += QString(below(3), u' ') + u':' + QString(below(3), u'\t');
            const int length = below(40);
            for (int k = 0; k < length; ++k) {
                text += anyChar();
            }
            text += QStringList{"\n", "\r\n", "\r", "\n\r", "\r\r\n"}[below(5)];
        }
        return text;
    }

    QString binary(int bytes) {
        QByteArray data(bytes, '\0');
        for (char& byte : data) {
            byte = char(below(256));
        }
        // Decoding as UTF-8 turns malformed sequences into replacement characters, while Latin-1
        // keeps each byte as one character, so both kinds of text are tried.
        return below(2) ? QString::fromUtf8(data) : QString::fromLatin1(data);
    }

private:
    std::mt19937 m_random;
};

// What holds for every input: the parse never throws, its values are in range and the same text
// always gives the same result.
void checkParse(const QString& text, const Clock& clock) {
    ParsedBooking parsed;
    ASSERT_NO_THROW(parsed = BookingPasteParser::parse(text, clock));
    if (parsed.title) {
        // Measured on the uppercased title, since uppercasing can lengthen a text: the sharp s in
        // the alphabet becomes SS.
        EXPECT_LE(parsed.title->size(), 30);
        EXPECT_EQ(*parsed.title, parsed.title->toUpper());
    }
    if (parsed.age) {
        EXPECT_GE(*parsed.age, 1);
        EXPECT_LE(*parsed.age, 129);
    }
    if (parsed.date) {
        EXPECT_TRUE(parsed.date->isValid());
    }
    if (parsed.time) {
        EXPECT_TRUE(parsed.time->isValid());
    }
    if (parsed.timezone) {
        EXPECT_TRUE(QStringList({"PST", "EST", "CST", "MST"}).contains(*parsed.timezone)) << parsed.timezone->toStdString();
    }
    for (const QString& line : parsed.unplaced) {
        EXPECT_FALSE(line.isEmpty());
        EXPECT_EQ(line, line.trimmed());
    }
    EXPECT_LE(parsed.filledCount(), 10);
    EXPECT_EQ(BookingPasteParser::parse(text, clock), parsed);
}

TEST(BookingPasteFuzz, AnyTextParsesWithinItsBounds) {
    // One minute before the year ends, so "tomorrow" falls in 2027.
    const ManualClock clock(QDateTime(QDate(2026, 12, 31), QTime(23, 59)));
    PasteFuzz fuzz(20260315);
    for (int round = 0; round < 20000; ++round) {
        const QString text = round % 3 == 0   ? fuzz.mutated(kExample)
                             : round % 3 == 1 ? fuzz.keyLines()
                                              : fuzz.mutated(fuzz.keyLines());
        checkParse(text, clock);
        // A fatal assertion in checkParse returns from that helper alone, so the loop looks for
        // failures itself and stops at the first bad text to print it.
        if (::testing::Test::HasFailure()) {
            FAIL() << "round " << round << ": " << text.toStdString();
        }
    }
    for (int round = 0; round < 50; ++round) {
        checkParse(fuzz.binary(1 + fuzz.below(4096)), clock);
    }
}

// Texts built to make a backtracking matcher go quadratic or worse; a linear reader takes the
// megabyte in milliseconds (well within the bound below, also under sanitizers), a quadratic one
// would take hours.
TEST(BookingPasteFuzz, HugeHostileTextsAreReadInLinearTime) {
    const ManualClock clock(QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
    constexpr qsizetype kMiB = 1 << 20;
    // Dividing by the unit's size keeps the repeated part near 1,048,576 characters: "12:" is
    // repeated 349,525 times and gives 1,048,575.
    const auto repeated = [](const QString& unit) { return unit.repeated(kMiB / unit.size()); };
    const QString texts[] = {
        QStringLiteral("SCHEDULE: ") + repeated(QStringLiteral("1")),
        QStringLiteral("SCHEDULE: ") + repeated(QStringLiteral("1 ")) + QStringLiteral("x"),
        QStringLiteral("SCHEDULE: ") + repeated(QStringLiteral("12:")),
        QStringLiteral("SCHEDULE: ") + repeated(QStringLiteral("aug ")),
        QStringLiteral("SCHEDULE: ") + repeated(QStringLiteral("1/1/")),
        QStringLiteral("SCHEDULE: ") + repeated(QStringLiteral("tomx")),
        QStringLiteral("EMAIL: ") + repeated(QStringLiteral("a@")),
        QStringLiteral("EMAIL: ") + repeated(QStringLiteral("@.")),
        QStringLiteral("NUMBER: ") + repeated(QStringLiteral("1 ")),
        QStringLiteral("AGE: ") + repeated(QStringLiteral("9 /")),
        QStringLiteral("NAME: ") + repeated(QStringLiteral("a ")),
        QStringLiteral("STATUS: ") + repeated(QStringLiteral("ab")),
        repeated(QStringLiteral("A")) + QStringLiteral(":"),
        repeated(QStringLiteral("a\n")),
        repeated(QStringLiteral(" ")) + QStringLiteral(": x"),
    };
    for (const QString& text : texts) {
        QElapsedTimer timer;
        timer.start();
        checkParse(text, clock);
        // The measured time covers both parses made by checkParse.
        EXPECT_LT(timer.elapsed(), 10000) << text.left(24).toStdString();
    }
}

}  // namespace
}  // namespace zelmo
