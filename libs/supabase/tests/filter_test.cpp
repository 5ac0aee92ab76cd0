/*
 * Checks how query text is built, from single filters up to encoded URLs and select lists. The
 * filter tests compare toParam() with exact strings, then feed awkward text through an or-tree and
 * read it back with parseTree, a small independent parser. If quoting were wrong, the parser would
 * find a different number of conditions or other values than went in. The last tests cover
 * percent-encoding and the whitespace and embed rules of select lists.
 */
#include "supabase/filter.h"
#include "supabase/select_list.h"
#include "supabase/url_query.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace zelmo::supabase {
namespace {

// One table row: a filter and the key and value its parameter must have. The name labels a failed
// check.
struct ParamCase {
    const char* name;
    Filter filter;
    QString key;
    QString value;
};

TEST(FilterTest, BuildsTheParameterTheServerExpects) {
    // Inside a tree, commas and parentheses are syntax, so values are quoted there: 3 is written
    // gte.3 at the top level, but 1 in a tree becomes eq."1". Negation also moves: a simple filter
    // gets not. in its value, while a negated tree gets it in its key, as not.or.
    const ParamCase cases[] = {
        // At the top level the value after "op." is literal: nothing to quote.
        {"plain eq keeps syntax characters", Filter::eq("name", "a,b)(c.d:e\"f"), "name", "eq.a,b)(c.d:e\"f"},
        {"numbers and booleans", Filter::gte("count", 3), "count", "gte.3"},
        {"boolean", Filter::eq("is_active", true), "is_active", "eq.true"},
        {"is null", Filter::is("deleted_at", std::nullopt), "deleted_at", "is.null"},
        {"not is null", Filter::is("deleted_at", std::nullopt).negated(), "deleted_at", "not.is.null"},
        {"in list quotes and escapes", Filter::in("name", {"Smith, J", "O\"Neil", "a\\b"}), "name",
         R"(in.("Smith, J","O\"Neil","a\\b"))"},
        {"not in", Filter::in("status", {"done", "closed"}).negated(), "status", R"(not.in.("done","closed"))"},
        {"empty in list", Filter::in("id", {}), "id", "in.()"},
        {"or of ilike", Filter::anyOf({Filter::ilike("title", "*refund*"), Filter::ilike("body", "*refund*")}), "or",
         R"((title.ilike."*refund*",body.ilike."*refund*"))"},
        {"nested and, negated or", Filter::anyOf({Filter::eq("priority", 1),
                                                  Filter::allOf({Filter::eq("status", "open"), Filter::lt("due", "2025-03-01")})})
                                       .negated(),
         "not.or", R"((priority.eq."1",and(status.eq."open",due.lt."2025-03-01")))"},
        {"is inside a tree stays a keyword", Filter::anyOf({Filter::is("a", true), Filter::is("b", std::nullopt).negated()}),
         "or", "(a.is.true,b.not.is.null)"},
        {"empty and spaced values", Filter::anyOf({Filter::eq("a", ""), Filter::eq("b", " x ")}), "or", R"((a.eq."",b.eq." x "))"},
        {"column with syntax characters", Filter::like("information.cpe", "*MS*"), "\"information.cpe\"", "like.*MS*"},
    };
    for (const ParamCase& c : cases) {
        const auto [key, value] = c.filter.toParam();
        EXPECT_EQ(key, c.key) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
}

// Splits an or-tree body "(a,b,...)" the way the server does: at commas outside quotes and nested
// parentheses, unescaping quoted values. Returns column.op and value per element.
QList<std::pair<QString, QString>> parseTree(const QString& tree) {
    QList<std::pair<QString, QString>> items;
    // Text before the first quote of an element goes to head, the rest to value. For
    // (a.eq."x,y",b.eq."") the result is a.eq. with x,y and b.eq. with an empty value.
    QString head;
    QString value;
    bool inValue = false;
    bool quoted = false;
    int depth = 0;
    const QString body = tree.mid(1, tree.size() - 2);
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (quoted) {
            // The character after a backslash is taken as it is, so an escaped quote does not end
            // the value. This relies on a backslash never being the last character of the body.
            if (c == '\\') {
                value += body[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                value += c;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
            // Stays true after the closing quote, so stray text behind it lands in the value and
            // makes the comparison fail.
            inValue = true;
        } else if (c == '(') {
            ++depth;
            (inValue ? value : head) += c;
        } else if (c == ')') {
            --depth;
            (inValue ? value : head) += c;
        } else if (c == ',' && depth == 0) {
            items.append({head, value});
            head.clear();
            value.clear();
            inValue = false;
        } else {
            (inValue ? value : head) += c;
        }
    }
    // The last element has no comma after it, so it is added here.
    items.append({head, value});
    return items;
}

TEST(FilterTest, HostileTextNeverChangesTheShapeOfAnOrTree) {
    // Each text holds something that could break the tree or get lost. Without escaping,
    // x",name.neq." would give full_name.ilike."x",name.neq."", which reads as two conditions
    // instead of one.
    const QStringList hostile = {
        "a,b", "x)", "(y", "q\"uote", "back\\slash", "dot.ted", "co:lon", "trailing\\",
        "x\",name.neq.\"", "),or(id.neq.0", "Zoë 東京 ☎", "*", "", " padded ",
    };
    QList<Filter> conditions;
    for (const QString& text : hostile) {
        conditions.append(Filter::ilike("full_name", text));
    }
    const auto [key, value] = Filter::anyOf(conditions).toParam();
    ASSERT_EQ(key, "or");
    const auto items = parseTree(value);
    // Must stop the test on a mismatch, because the loop below uses the same index for both lists.
    ASSERT_EQ(items.size(), hostile.size()) << value.toStdString();
    for (qsizetype i = 0; i < hostile.size(); ++i) {
        EXPECT_EQ(items[i].first, "full_name.ilike.") << i;
        EXPECT_EQ(items[i].second, hostile[i]) << i;
    }
}

TEST(FilterTest, QueryEncodingLeavesOnlyUnreservedCharactersRaw) {
    // Non-ASCII text is encoded byte by byte as UTF-8, so ë becomes %C3%AB and € becomes
    // %E2%82%AC. The plus in a time zone offset must become %2B, since a raw one can be read as a
    // space.
    const struct {
        QueryParams params;
        QString encoded;
    } cases[] = {
        {{{"created_at", "gte.2025-03-01T00:00:00+02:00"}}, "created_at=gte.2025-03-01T00%3A00%3A00%2B02%3A00"},
        {{{"name", R"(in.("Smith, J","O\"Neil"))"}}, "name=in.%28%22Smith%2C%20J%22%2C%22O%5C%22Neil%22%29"},
        {{{"q", "a&b=c#d%e"}, {"x", "~-._"}}, "q=a%26b%3Dc%23d%25e&x=~-._"},
        {{{"full_name", "eq.Zoë €"}}, "full_name=eq.Zo%C3%AB%20%E2%82%AC"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encodeQuery(c.params), c.encoded);
    }
    // Slashes separate path segments and stay raw, while the space and plus inside a segment are
    // encoded.
    EXPECT_EQ(encodePath("calls/2025/a b+c.wav"), "calls/2025/a%20b%2Bc.wav");
}

TEST(SelectListTest, StripsWhitespaceOutsideQuotesAndBuildsEmbeds) {
    EXPECT_EQ(SelectList::normalize("id, full_name,\n phone_numbers!profiles_assigned_number_fkey( phone_number )"),
              "id,full_name,phone_numbers!profiles_assigned_number_fkey(phone_number)");
    // The escaped quote does not end the quoted name, so the spaces on both sides of it survive.
    EXPECT_EQ(SelectList::normalize(R"(id, "my col", "a \" b" )"), R"(id,"my col","a \" b")");
    EXPECT_EQ(SelectList::embed("profiles", "full_name", "call_logs_user_id_fkey", "agent"),
              "agent:profiles!call_logs_user_id_fkey(full_name)");
    // With no foreign key name the exclamation mark is left out as well.
    EXPECT_EQ(SelectList::embed("contacts", "full_name", {}, "contact"), "contact:contacts(full_name)");
}

}  // namespace
}  // namespace zelmo::supabase
