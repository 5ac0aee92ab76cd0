/*
 * Checks that the text of a REST query becomes the right tree of select items, filters and
 * orderings, and that input the parser refuses ends in a RestError. The tests call the parser's
 * static functions directly, without a server or database, and share no state. One test passes
 * whole key and value pairs to parse and looks at which embed each one reached.
 */
#include "rest/query_parser.h"
#include "rest/rest_error.h"

#include <gtest/gtest.h>

using zelmo::gateway::FilterNode;
using zelmo::gateway::QueryParser;
using zelmo::gateway::RestError;
using zelmo::gateway::SelectItem;

TEST(QueryParserTest, SelectWithAliasesHintsCastsAndNesting) {
    const auto items = QueryParser::parseSelect(
        QStringLiteral("id, agent:profiles!call_logs_user_id_fkey(full_name), notes!inner(id,author(name)),amount::text,data->a->>b"));
    // Commas inside parentheses do not split the list, so notes with its nested author counts
    // once: id, agent, notes, amount, data.
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[1].kind, SelectItem::Kind::Embed);
    EXPECT_EQ(items[1].alias, "agent");
    EXPECT_EQ(items[1].name, "profiles");
    EXPECT_EQ(items[1].hint, "call_logs_user_id_fkey");
    EXPECT_TRUE(items[2].inner);
    EXPECT_EQ(items[2].children[1].children[0].name, "name");
    EXPECT_EQ(items[3].cast, "text");
    // Without an alias the output name of a JSON path is its last key, here b; path holds the
    // steps after the column, so path[1] is the ->> step.
    EXPECT_EQ(items[4].outputName(), "b");
    EXPECT_TRUE(items[4].path[1].asText);
}

TEST(QueryParserTest, LogicTreeValuesKeepDelimitersWhenQuoted) {
    // The raw string needs the delimiter q because its text contains a parenthesis followed by a
    // quote, which would end a plain R literal.
    const FilterNode tree = QueryParser::parseLogic(
        QString::fromUtf8(R"q((name.eq."Smith, J (x)",note.ilike.*a\b*,and(id.in.("a,b","c\"d"),x.not.is.NULL),y.eq."O\"N"))q"), false, false);
    ASSERT_EQ(tree.children.size(), 4u);
    EXPECT_EQ(tree.children[0].value, "Smith, J (x)");
    EXPECT_EQ(tree.children[1].op, "ilike");
    const FilterNode& group = tree.children[2];
    EXPECT_EQ(group.kind, FilterNode::Kind::And);
    EXPECT_EQ(group.children[0].list, (QStringList{QStringLiteral("a,b"), QStringLiteral("c\"d")}));
    EXPECT_TRUE(group.children[1].negate);
    EXPECT_EQ(group.children[1].value, "null");
    EXPECT_EQ(tree.children[3].value, "O\"N");
}

TEST(QueryParserTest, SimpleFilterValueIsLiteralAfterOperator) {
    const FilterNode node = QueryParser::parseFilter(QStringLiteral("started_at"), QStringLiteral("gte.2025-03-01T00:00:00+02:00"));
    EXPECT_EQ(node.value, "2025-03-01T00:00:00+02:00");
    // A single filter has nothing after its value, so commas and parentheses need no quotes,
    // unlike in a logic group.
    EXPECT_EQ(QueryParser::parseFilter(QStringLiteral("t"), QStringLiteral("eq.a,b(c)")).value, "a,b(c)");
    EXPECT_TRUE(QueryParser::parseFilter(QStringLiteral("t"), QStringLiteral("in.()")).list.isEmpty());
}

TEST(QueryParserTest, MalformedInputIsAParseError) {
    // In turn: a group left open, an unknown operator, a condition without operator and value, and
    // an empty group.
    for (const char* bad : {"(a.eq.1", "(a.zz.1)", "(a)", "()"}) {
        EXPECT_THROW(QueryParser::parseLogic(QString::fromLatin1(bad), false, false), RestError) << bad;
    }
    EXPECT_THROW(QueryParser::parseSelect(QStringLiteral("a,(b")), RestError);
    EXPECT_THROW(QueryParser::parseFilter(QStringLiteral("a"), QStringLiteral("is.maybe")), RestError);
    EXPECT_THROW(QueryParser::parseOrder(QStringLiteral("a.sideways")), RestError);
}

// A back-reference makes the database try every split of the text: refused (a refusal that is paced
// when asked again and again), in a tree too; an escaped backslash before a digit and other escapes
// are kept.
TEST(QueryParserTest, PatternsThatReferBackToAGroupAreRefused) {
    // \9 is refused though the pattern has just one group. In the last pattern the first two
    // backslashes are an escaped backslash, and the third still starts \1.
    for (const char* bad : {R"(match.^(a*)(a*)\1\2$)", R"(imatch.(x)\9)", R"(not.match.(a)\\\1)"}) {
        try {
            QueryParser::parseFilter(QStringLiteral("note"), QString::fromLatin1(bad));
            ADD_FAILURE() << "accepted " << bad;
        } catch (const RestError& refused) {
            EXPECT_TRUE(refused.reply().paced()) << "a client looping on it would not be slowed";
        }
    }
    // Inside quotes a backslash escapes the next character, so \\1 in the text reaches the pattern
    // check as \1.
    EXPECT_THROW(QueryParser::parseLogic(QStringLiteral(R"((note.match."(a)\\1"))"), false, false), RestError);
    // \0 is not taken for a back-reference, and eq and like hold no regular expression, so \1
    // refers to no group there.
    for (const char* good : {R"(match.^\d{3}-\w+$)", R"(imatch.a\\1)", R"(match.(a|b)+\0)", R"(eq.\1)", R"(like.*\1*)"}) {
        EXPECT_NO_THROW(QueryParser::parseFilter(QStringLiteral("note"), QString::fromLatin1(good))) << good;
    }
}

TEST(QueryParserTest, EmbedPrefixedKeysShapeTheEmbed) {
    const auto query = QueryParser::parse({{QStringLiteral("members.order"), QStringLiteral("joined_at.desc.nullslast")},
                                           {QStringLiteral("members.role"), QStringLiteral("eq.lead")},
                                           {QStringLiteral("not.or"), QStringLiteral("(a.eq.1,b.eq.2)")},
                                           {QStringLiteral("limit"), QStringLiteral("5")}},
                                          false);
    const auto& members = query.shapes.at(QStringLiteral("members"));
    EXPECT_TRUE(members.order[0].descending);
    EXPECT_FALSE(*members.order[0].nullsFirst);
    EXPECT_EQ(members.filters[0].column, "role");
    // Keys with no embed prefix belong to the root, kept under the empty name; not.or is read as a
    // negated group, not as a setting of an embed called not.
    const auto& root = query.shapes.at(QString());
    EXPECT_TRUE(root.filters[0].negate);
    EXPECT_EQ(*root.limit, 5);
}

// One read's work is bounded: embeds nest at most three levels, ten per select, and and/or groups at
// most eight; deeper input is refused before the parser recurses into it.
TEST(QueryParserTest, EmbeddingDepthCountAndLogicNestingAreBounded) {
    const auto nestedEmbeds = [](int depth) {
        return QStringLiteral("id,call_logs(").repeated(depth) + QStringLiteral("id") + QStringLiteral(")").repeated(depth);
    };
    // The outermost parentheses count as a level, hence depth - 1: depth 2 gives
    // (a.eq.1,or(a.eq.1)).
    const auto nestedLogic = [](int depth) {
        return QStringLiteral("(a.eq.1,or").repeated(depth - 1) + QStringLiteral("(a.eq.1)") + QStringLiteral(")").repeated(depth - 1);
    };
    QStringList tenEmbeds;
    for (int i = 0; i < 10; ++i) {
        tenEmbeds << QStringLiteral("e%1(id)").arg(i);
    }
    EXPECT_NO_THROW(QueryParser::parseSelect(nestedEmbeds(3)));
    EXPECT_THROW(QueryParser::parseSelect(nestedEmbeds(4)), RestError);
    // Deep enough that recursing before the check could exhaust the stack and crash the test run.
    EXPECT_THROW(QueryParser::parseSelect(nestedEmbeds(20000)), RestError);
    EXPECT_NO_THROW(QueryParser::parseSelect(tenEmbeds.join(QLatin1Char(','))));
    EXPECT_THROW(QueryParser::parseSelect(tenEmbeds.join(QLatin1Char(',')) + QStringLiteral(",e10(id)")), RestError);
    EXPECT_NO_THROW(QueryParser::parseLogic(nestedLogic(8), false, false));
    EXPECT_THROW(QueryParser::parseLogic(nestedLogic(9), false, false), RestError);
    EXPECT_THROW(QueryParser::parseLogic(nestedLogic(20000), false, false), RestError);
}
