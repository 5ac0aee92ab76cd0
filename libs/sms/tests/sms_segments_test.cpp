/*
 * Checks how a message body is split into SMS parts and which characters keep it in the 7-bit
 * alphabet. Both tests run a table of bodies through SmsSegments and carry on after a mismatch, so
 * one run reports every failing row. The second test also ties the two functions together: the
 * unicode flag from count() must be the opposite of isGsm7().
 */
#include "sms/sms_segments.h"

#include <gtest/gtest.h>

#include <QString>

#include <ostream>

namespace zelmo {

// GoogleTest finds this by argument-dependent lookup, which does not search the unnamed namespace
// below, so it has to stay outside it.
void PrintTo(const SmsSegments::Result& result, std::ostream* out) {
    *out << "(" << result.count << ", " << result.remaining << (result.unicode ? ", unicode)" : ", gsm)");
}

namespace {

QString times(int n, QStringView piece) {
    return piece.toString().repeated(n);
}

// One code point but two UTF-16 units, so alone it leaves 70 - 2 = 68.
const QString kEmoji = QStringLiteral(u"\U0001F600");

// A lone part holds 160 septets or 70 UTF-16 units, but each part of a split message only 153 or
// 67. So 161 letters leave 2 * 153 - 161 = 145, and 71 units leave 2 * 67 - 71 = 63.
TEST(SmsSegments, CountsSegmentsAsBilled) {
    const struct {
        const char* name;
        QString body;
        // Parts, room left in the last part, unicode flag. For 81 euros, 76 pairs fill 152 septets
        // of the first part and the other 5 take 10 of the second, leaving 143.
        SmsSegments::Result expected;
    } cases[] = {
        {"empty", QString(), {0, 160, false}},
        {"160 basic", times(160, u"a"), {1, 0, false}},
        {"161 basic", times(161, u"a"), {2, 145, false}},
        {"306 basic", times(306, u"a"), {2, 0, false}},
        {"307 basic", times(307, u"a"), {3, 152, false}},
        // An extension character is an escape and the character: two septets.
        {"158 + euro", times(158, u"a") + QStringLiteral(u"€"), {1, 0, false}},
        {"159 + euro", times(159, u"a") + QStringLiteral(u"€"), {2, 145, false}},
        {"159 + bracket", times(159, u"a") + QStringLiteral(u"["), {2, 145, false}},
        {"80 euro", times(80, u"€"), {1, 0, false}},
        {"81 euro", times(81, u"€"), {2, 143, false}},
        // The escape pair does not fit in the one septet left, so it opens the second part.
        {"152 + euro + 152", times(152, u"a") + QStringLiteral(u"€") + times(152, u"a"), {3, 152, false}},
        {"70 units", QStringLiteral(u"ç") + times(69, u"a"), {1, 0, true}},
        {"71 units", times(71, u"ж"), {2, 63, true}},
        {"134 units", times(134, u"ж"), {2, 0, true}},
        {"135 units", times(135, u"ж"), {3, 66, true}},
        {"one emoji", kEmoji, {1, 68, true}},
        // The surrogate pair does not fit in the one unit left, so it opens the second part.
        {"66 + emoji + 66", times(66, u"ж") + kEmoji + times(66, u"ж"), {3, 66, true}},
        {"lone surrogate", times(70, u"a").replace(5, 1, QChar(0xD83D)), {1, 0, true}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SmsSegments::count(c.body), c.expected) << c.name;
    }
}

// A single character outside the alphabet makes the whole body unicode: capital Ç passes,
// lowercase ç does not, and neither does half a surrogate pair.
TEST(SmsSegments, OnlyTheGsmAlphabetAndItsExtensionStaySevenBit) {
    const struct {
        QString body;
        bool gsm;
    } cases[] = {
        {QString(), true},
        {QStringLiteral(u"Hello @ 5 £/$/¥ — no"), false},  // the dash
        {QStringLiteral(u"ΔΦΓΛΩΠΨΣΘΞ ÆæßÉ Ç Øø Åå ÄÖÑÜ§¿äöñüà ¡¤ èéùìò _\r\n"), true},
        {QStringLiteral(u"^{}\\[]~|€"), true},
        {QStringLiteral(u"façade"), false},
        {QStringLiteral(u"it’s"), false},
        {QStringLiteral(u"wait…"), false},
        {QStringLiteral(u"no\u00A0break"), false},
        {QStringLiteral(u"a\tb"), false},
        {QStringLiteral(u"page\fbreak"), false},
        {QStringLiteral(u"À la carte"), false},
        {QString(QChar(0xDE00)), false},
        {QStringLiteral(u"ok") + QChar(0xD83D), false},
        {kEmoji, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SmsSegments::isGsm7(c.body), c.gsm) << c.body.toStdString();
        EXPECT_EQ(SmsSegments::count(c.body).unicode, !c.gsm) << c.body.toStdString();
    }
}

}  // namespace
}  // namespace zelmo
