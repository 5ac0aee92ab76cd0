/*
 * Checks Uri's component encoding in both directions and QueryBuilder, which relies on the same
 * rules to put keys and values into a location. The central property is the round trip: what is
 * encoded, or added to a builder and parsed by Location, comes back unchanged.
 */
#include "routing/location.h"
#include "routing/query_builder.h"
#include "routing/uri.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using zelmo::routing::Location;
using zelmo::routing::QueryBuilder;
using zelmo::routing::Uri;

TEST(Uri, EncodesEverythingButUnreservedCharactersAsUtf8AndDecodesBack) {
    const struct {
        QString text;
        QString encoded;
    } cases[] = {
        {u"AZaz09-_.!~*'()"_s, u"AZaz09-_.!~*'()"_s},
        {u"/contacts?a=1&b=2#top"_s, u"%2Fcontacts%3Fa%3D1%26b%3D2%23top"_s},
        {u"+1 555,;:@$"_s, u"%2B1%20555%2C%3B%3A%40%24"_s},
        {u"100% \"x\" <y>"_s, u"100%25%20%22x%22%20%3Cy%3E"_s},
        {u"été"_s, u"%C3%A9t%C3%A9"_s},
        {u"☎📞"_s, u"%E2%98%8E%F0%9F%93%9E"_s},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Uri::encodeComponent(c.text), c.encoded);
        EXPECT_EQ(Uri::decodeComponent(c.encoded), c.text);
    }
}

TEST(Uri, DecodingAcceptsLowerCaseHexAndLiteralTextButRefusesMalformedSequences) {
    EXPECT_EQ(Uri::decodeComponent(u"%2fa%c3%a9"), u"/aé"_s);
    // "+" stands for itself here; it is not the form encoding of a space.
    EXPECT_EQ(Uri::decodeComponent(u"a+b"), u"a+b"_s);
    EXPECT_EQ(Uri::decodeComponent(u"été📞"), u"été📞"_s);

    // "%%41" fails at its first "%", since the second one is no hex digit; the valid "%41" behind
    // it does not rescue the text.
    const QString malformed[] = {
        u"%"_s,         u"%2"_s,     u"abc%"_s, u"%ZZ"_s, u"%G1"_s, u"%%41"_s,
        u"%C3"_s,                     // truncated UTF-8 sequence
        u"%FF"_s,       u"%C3%28"_s,  // invalid byte, bad continuation byte
        u"%C0%AF"_s,                  // overlong "/"
        u"%ED%A0%80"_s,               // encoded surrogate half
    };
    for (const QString& text : malformed) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(Uri::decodeComponent(text), std::nullopt);
    }
}

TEST(QueryBuilder, EncodesKeysAndValuesSoTheyComeBackUnchangedFromTheLocation) {
    EXPECT_EQ(QueryBuilder(u"/sms"_s).add(u"to"_s, u"+15551234567"_s).location(), u"/sms?to=%2B15551234567"_s);
    EXPECT_EQ(QueryBuilder(u"/login"_s).location(), u"/login"_s);

    // Each item holds something that would break an unescaped query: "&" would end the value
    // early, "=" would cut the key at "k", and "%2B1" would come back as "+1" if its "%" were not
    // escaped as well.
    const QList<Location::QueryItem> items = {
        {u"q"_s, u"a&b=c d"_s}, {u"from"_s, u"/contacts?x=%2B1"_s}, {u"k=ey"_s, QString()}, {u"name"_s, u"Zoë"_s}};
    QueryBuilder builder(u"/search"_s);
    for (const auto& [key, value] : items) {
        builder.add(key, value);
    }
    const Location location = Location::parse(builder.location());
    EXPECT_EQ(location.path(), u"/search"_s);
    EXPECT_EQ(location.queryItems(), items);
}
