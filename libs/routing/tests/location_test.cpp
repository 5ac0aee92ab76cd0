/*
 * Checks how Location::parse splits a text into path and query items, what it decodes, and how it
 * reports text it cannot accept. Query keys and values come back decoded exactly once, while uri()
 * keeps the escapes as they were written. An invalid location can still be asked for its text and
 * for the items that did decode.
 */
#include "routing/location.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using zelmo::routing::Location;

TEST(Location, SplitsPathAndQueryAndDropsTheFragment) {
    // The first "#" ends the query, so the "?y=2" behind it is fragment text and starts no second
    // query.
    const Location location = Location::parse(u"/sms?to=%2B1&x=#frag?y=2"_s);
    EXPECT_TRUE(location.isValid());
    EXPECT_EQ(location.text(), u"/sms?to=%2B1&x=#frag?y=2"_s);
    EXPECT_EQ(location.path(), u"/sms"_s);
    const QList<Location::QueryItem> expected = {{u"to"_s, u"+1"_s}, {u"x"_s, QString()}};
    EXPECT_EQ(location.queryItems(), expected);
}

TEST(Location, DecodesQueryValuesExactlyOnce) {
    const struct {
        QString location;
        QString key;
        // nullopt means the key is absent. A key without a value, as in "/q?flag", is present with
        // an empty string, and a repeated key gives its first value. In the nested case "%252B1"
        // must become "%2B1"; decoding twice would give "+1".
        std::optional<QString> value;
    } cases[] = {
        {u"/sms?to=%2B15551234567"_s, u"to"_s, u"+15551234567"_s},
        {u"/sms?to=+15551234567"_s, u"to"_s, u"+15551234567"_s},  // "+" is not a space here
        {u"/splash?from=%2Fcontacts%3Fa%3D1%26b%3D2"_s, u"from"_s, u"/contacts?a=1&b=2"_s},
        {u"/splash?from=%2Fsms%3Fto%3D%252B1"_s, u"from"_s, u"/sms?to=%2B1"_s},
        {u"/q?name=%C3%A9t%C3%A9%20%F0%9F%93%9E"_s, u"name"_s, u"été 📞"_s},
        {u"/q?a%20b=1"_s, u"a b"_s, u"1"_s},
        {u"/q?a=1&a=2"_s, u"a"_s, u"1"_s},
        {u"/q?x=a=b"_s, u"x"_s, u"a=b"_s},
        {u"/q?flag"_s, u"flag"_s, QString()},
        {u"/q?&&x=1&"_s, u"x"_s, u"1"_s},
        {u"/q?x=1"_s, u"X"_s, std::nullopt},
        {u"/q"_s, u"x"_s, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location.toStdString());
        const Location location = Location::parse(c.location);
        EXPECT_TRUE(location.isValid());
        EXPECT_EQ(location.queryParameter(c.key), c.value);
    }
}

TEST(Location, ReportsLocationsThatAreNotAbsolutePathsOrWhoseQueryDoesNotDecode) {
    for (const QString& text : {QString(), u"contacts"_s, u"?x=1"_s, u"https://example.com/contacts"_s}) {
        SCOPED_TRACE(text.toStdString());
        const Location location = Location::parse(text);
        EXPECT_FALSE(location.isValid());
        EXPECT_TRUE(location.problem().contains(u"absolute path"_s));
    }

    const Location location = Location::parse(u"/sms?to=%ZZ&x=1"_s);
    EXPECT_FALSE(location.isValid());
    EXPECT_TRUE(location.problem().contains(u"percent-encoding"_s));
    // The item that fails to decode counts as absent, but it does not take its neighbour "x" with
    // it.
    EXPECT_EQ(location.queryParameter(u"to"_s), std::nullopt);
    EXPECT_EQ(location.queryParameter(u"x"_s), u"1"_s);
}

TEST(Location, UriKeepsTheEncodingOfPathAndQuery) {
    const QUrl uri = Location::parse(u"/contacts/a%2Fb?to=%2B1&q=%26"_s).uri();
    EXPECT_TRUE(uri.isRelative());
    // Were "%2F" decoded here, the single segment "a/b" would turn into two.
    EXPECT_EQ(uri.path(QUrl::FullyEncoded), u"/contacts/a%2Fb"_s);
    EXPECT_EQ(uri.query(QUrl::FullyEncoded), u"to=%2B1&q=%26"_s);
}
