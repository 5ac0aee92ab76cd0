/*
 * Turns the key/value pairs of a query string into a RestQuery by scanning strings directly.
 * parse() dispatches on each key: select lists go through parseSelectLevel and parseSelectItem,
 * which call each other for embeds, while single filters and the leaves of logic trees meet in
 * parseLeaf. The helpers share one quoting rule: double quotes hide separators, and inside them a
 * backslash escapes the next character. Malformed input leaves as a thrown RestError, so a caller
 * gets a complete result or none.
 */
#include "rest/query_parser.h"

#include "rest/rest_error.h"

#include <QRegularExpression>
#include <QSet>

namespace zelmo::gateway {
namespace {

// Matched case-sensitively. "not" is absent because parseLeaf strips it once as a prefix, so
// "not.not.eq.1" is refused with "not" as its operator.
const QSet<QString> kOperators{QStringLiteral("eq"), QStringLiteral("neq"), QStringLiteral("gt"), QStringLiteral("gte"),
                               QStringLiteral("lt"), QStringLiteral("lte"), QStringLiteral("like"), QStringLiteral("ilike"),
                               QStringLiteral("match"), QStringLiteral("imatch"), QStringLiteral("is"),
                               QStringLiteral("isdistinct"), QStringLiteral("in"), QStringLiteral("cs"),
                               QStringLiteral("cd"), QStringLiteral("ov")};
const QSet<QString> kIsValues{QStringLiteral("null"), QStringLiteral("true"), QStringLiteral("false"),
                              QStringLiteral("unknown"), QStringLiteral("not_null")};

// Index of the first `needle` outside double quotes, or -1.
qsizetype findUnquoted(const QString& text, QChar needle, qsizetype from = 0) {
    // The scan starts unquoted, so `from` must not point inside a quoted name, or quoted and plain
    // text would swap roles.
    bool quoted = false;
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted && c == QLatin1Char('\\')) {
            ++i;
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (!quoted && c == needle) {
            return i;
        }
    }
    return -1;
}

// Keeps the quotes and escapes, which later splitting and unquoting still need: `a, "b c"` becomes
// `a,"b c"`.
QString stripOutsideQuotes(const QString& text) {
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Copies an escape and its character as a pair, so that an escaped quote does not end the
        // quoted stretch.
        if (quoted && c == QLatin1Char('\\') && i + 1 < text.size()) {
            out += c;
            out += text[++i];
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        }
        if (quoted || !c.isSpace()) {
            out += c;
        }
    }
    return out;
}

// "col->a->>b" -> column and JSON steps.
std::pair<QString, std::vector<JsonStep>> columnWithPath(const QString& text) {
    const qsizetype arrow = text.indexOf(QLatin1String("->"));
    // A text that opens with a quote is taken whole as a name, so `"a->b"` is a column called a->b
    // and not a path.
    if (arrow < 0 || text.startsWith(QLatin1Char('"'))) {
        return {QueryParser::unquote(text), {}};
    }
    std::vector<JsonStep> steps;
    qsizetype i = arrow;
    while (i < text.size()) {
        if (!text.mid(i).startsWith(QLatin1String("->"))) {
            throw RestError::parse(QStringLiteral("\"failed to parse json path\" (%1)").arg(text));
        }
        JsonStep step;
        i += 2;
        if (i < text.size() && text[i] == QLatin1Char('>')) {
            step.asText = true;
            ++i;
        }
        // Each round starts on an arrow. In "col->a->>b" the first key starts at 5 and the next
        // arrow is at 6, giving "a"; the second arrow's extra '>' sets asText, and "b" runs from 9
        // to the end.
        const qsizetype next = text.indexOf(QLatin1String("->"), i);
        step.key = QueryParser::unquote(text.mid(i, next < 0 ? -1 : next - i));
        // Refuses a dangling or doubled arrow, as in "col->" or "col->->b".
        if (step.key.isEmpty()) {
            throw RestError::parse(QStringLiteral("\"failed to parse json path\" (%1)").arg(text));
        }
        steps.push_back(step);
        i = next < 0 ? text.size() : next;
    }
    return {QueryParser::unquote(text.left(arrow)), steps};
}

// What one read may ask the database for: embedded resources are correlated sub-selects run for every
// row of their parent, so their nesting and number bound the work of one request. The app nests two
// levels at most and embeds a handful of resources per read.
constexpr int kMaxEmbedDepth = 3;
constexpr int kMaxEmbeds = 10;
// And/or groups inside each other; the app writes one level.
constexpr int kMaxLogicDepth = 8;

// Counters for one select list, passed by reference through the recursion. `depth` rises and falls
// with nesting, while `embeds` only grows, so siblings and nested embeds draw on the same total.
struct SelectBudget {
    int depth = 0;
    int embeds = 0;
};

// Declared ahead because an embed's children are parsed by the function that calls
// parseSelectItem.
std::vector<SelectItem> parseSelectLevel(const QString& text, SelectBudget& budget);

// Peels one item from the outside in: alias, then embed or cast, then JSON path.
// "total:data->>sum::int" gives alias "total", cast "int", column "data" and a text step "sum".
// Expects unquoted whitespace to be gone already.
SelectItem parseSelectItem(const QString& raw, SelectBudget& budget) {
    const QString text = raw;
    // A doubled or trailing comma ends up here, since splitTopLevel keeps empty parts.
    if (text.isEmpty()) {
        throw RestError::parse(QStringLiteral("\"failed to parse select parameter\" (empty item)"));
    }
    if (text == QLatin1String("*")) {
        return SelectItem{SelectItem::Kind::Star, {}, {}, {}, {}, {}, false, {}};
    }
    if (text.startsWith(QLatin1String("..."))) {
        throw RestError::parse(QStringLiteral("\"failed to parse select parameter\" (spread embeds are not supported)"));
    }
    SelectItem item;
    QString rest = text;
    // alias: a single ':' outside quotes that is not part of a '::' cast
    for (qsizetype i = findUnquoted(rest, QLatin1Char(':')); i >= 0; i = findUnquoted(rest, QLatin1Char(':'), i + 2)) {
        // Both colons of a cast are skipped by the loop's `i + 2`, so the second is not mistaken
        // for an alias mark.
        if (i + 1 < rest.size() && rest[i + 1] == QLatin1Char(':')) {
            continue;
        }
        // A colon after the parenthesis belongs to a child: in "author(n:name)" the alias is for
        // name, not for author.
        const qsizetype paren = findUnquoted(rest, QLatin1Char('('));
        if (paren >= 0 && paren < i) {
            break;
        }
        item.alias = QueryParser::unquote(rest.left(i));
        rest = rest.mid(i + 1);
        break;
    }
    // Searched again because removing an alias has shifted the positions in `rest`.
    const qsizetype paren = findUnquoted(rest, QLatin1Char('('));
    if (paren >= 0) {
        if (!rest.endsWith(QLatin1Char(')'))) {
            throw RestError::parse(QStringLiteral("\"failed to parse select parameter\" (%1)").arg(text));
        }
        item.kind = SelectItem::Kind::Embed;
        // "author!fk!inner(name)" gives name "author", hint "fk" and an inner join. "left" is
        // accepted without setting anything, and the last of several hints wins.
        QStringList head = rest.left(paren).split(QLatin1Char('!'));
        item.name = QueryParser::unquote(head.takeFirst());
        for (const QString& mark : head) {
            if (mark == QLatin1String("inner")) {
                item.inner = true;
            } else if (mark != QLatin1String("left")) {
                item.hint = QueryParser::unquote(mark);
            }
        }
        // Counted before the children are parsed, so the limit stops the recursion itself instead
        // of judging a finished tree.
        if (++budget.embeds > kMaxEmbeds) {
            throw RestError::parse(QStringLiteral("\"failed to parse select parameter\" (more than %1 embedded resources)").arg(kMaxEmbeds));
        }
        if (budget.depth + 1 > kMaxEmbedDepth) {
            throw RestError::parse(QStringLiteral("\"failed to parse select parameter\" (embedded resources nested more than %1 levels deep)")
                                       .arg(kMaxEmbedDepth));
        }
        // Raised only while the children are parsed, so a sibling starts from the same depth. A
        // throw skips the decrement, which does no harm because the budget is dropped with the
        // failed call.
        ++budget.depth;
        item.children = parseSelectLevel(rest.mid(paren + 1, rest.size() - paren - 2), budget);
        --budget.depth;
        return item;
    }
    const qsizetype cast = rest.indexOf(QLatin1String("::"));
    // The two searches agree only when the first "::" lies outside quotes; a column named `"a::b"`
    // is therefore not split.
    if (cast >= 0 && findUnquoted(rest, QLatin1Char(':')) == cast) {
        item.cast = rest.mid(cast + 2);
        rest = rest.left(cast);
        // A cast must be a single plain identifier: "int[]" and a chained "int::text" are both
        // refused.
        static const QRegularExpression typeName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        if (!typeName.match(item.cast).hasMatch()) {
            throw RestError::parse(QStringLiteral("\"failed to parse select parameter\" (bad cast %1)").arg(item.cast));
        }
    }
    std::tie(item.name, item.path) = columnWithPath(rest);
    // Reached with nothing left to name, as after the alias in "x:" or before the arrow in "->a".
    if (item.name.isEmpty()) {
        throw RestError::parse(QStringLiteral("\"failed to parse select parameter\" (%1)").arg(text));
    }
    return item;
}

QStringList parseList(const QString& text) {
    if (!text.startsWith(QLatin1Char('(')) || !text.endsWith(QLatin1Char(')'))) {
        throw RestError::parse(QStringLiteral("\"failed to parse filter\" (in list must be parenthesised)"));
    }
    const QString inner = text.mid(1, text.size() - 2);
    QStringList values;
    // splitTopLevel returns one empty part for empty text, so without this "()" would become a
    // list holding an empty string.
    if (inner.isEmpty()) {
        return values;
    }
    for (const QString& part : QueryParser::splitTopLevel(inner, QLatin1Char(','))) {
        values << QueryParser::unquote(part);
    }
    return values;
}

// Whether a regular expression refers back to what a group matched ("\1" to "\9", outside an escaped
// backslash). The database matches such a pattern by trying every way to split the text among the
// groups: against a few thousand characters that takes minutes of a processor, where a pattern without
// them is matched in one pass.
bool hasBackReference(const QString& pattern) {
    for (qsizetype i = 0; i + 1 < pattern.size(); ++i) {
        if (pattern[i] == QLatin1Char('\\')) {
            // Steps over the escaped character as well, so in `\\1` the second backslash is used
            // up and the 1 counts as a plain digit.
            const QChar next = pattern[++i];
            if (next >= QLatin1Char('1') && next <= QLatin1Char('9')) {
                return true;
            }
        }
    }
    return false;
}

// "[not.]op.value" for `column`; `inTree` reads a quoted value with escapes.
FilterNode parseLeaf(const QString& column, const QString& text, bool inTree) {
    FilterNode node;
    std::tie(node.column, node.path) = columnWithPath(column);
    QString rest = text;
    if (rest.startsWith(QLatin1String("not."))) {
        node.negate = true;
        rest = rest.mid(4);
    }
    // Only the first dot separates, so "eq.1.5" has the operator "eq" and the value "1.5". The dot
    // is required even when the value is empty: "eq." passes, "eq" does not.
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    node.op = dot < 0 ? rest : rest.left(dot);
    if (!kOperators.contains(node.op) || dot < 0) {
        throw RestError::parse(QStringLiteral("\"failed to parse filter (%1)\"").arg(text));
    }
    QString value = rest.mid(dot + 1);
    if (node.op == QLatin1String("in")) {
        node.list = parseList(value);
    } else if (node.op == QLatin1String("is")) {
        // Lower-cased before the lookup, so "is.NULL" is accepted and stored as "null".
        value = value.toLower();
        if (!kIsValues.contains(value)) {
            throw RestError::parse(QStringLiteral("\"failed to parse filter (%1)\"").arg(text));
        }
        node.value = value;
    } else {
        // In a tree, quotes are syntax that shields commas and parentheses; in a filter of its own
        // they are part of the value and stay.
        node.value = inTree ? QueryParser::unquote(value) : value;
        // Must look at the unquoted value, because unquoting removes a layer of backslashes: a
        // tree's `"(a)\\1"` turns into `(a)\1`, which does refer back.
        if ((node.op == QLatin1String("match") || node.op == QLatin1String("imatch")) && hasBackReference(node.value)) {
            throw RestError::parse(QStringLiteral("\"failed to parse filter (%1)\" (back-references are not allowed in patterns)").arg(text));
        }
    }
    return node;
}

std::vector<SelectItem> parseSelectLevel(const QString& text, SelectBudget& budget) {
    std::vector<SelectItem> items;
    const QString compact = stripOutsideQuotes(text);
    // Lets an empty list, such as the inside of "author()", yield no items; splitting it would
    // produce an empty item, which is refused.
    if (compact.isEmpty()) {
        return items;
    }
    for (const QString& part : QueryParser::splitTopLevel(compact, QLatin1Char(','))) {
        items.push_back(parseSelectItem(part, budget));
    }
    return items;
}

// Takes the text with its outer parentheses. "(age.gt.5,or(a.eq.1,b.is.null))" read as an and
// gives an And node with one leaf and an Or child. Whitespace is not stripped here, unlike in
// select lists.
FilterNode parseLogicLevel(const QString& text, bool isAnd, bool negate, int depth) {
    if (!text.startsWith(QLatin1Char('(')) || !text.endsWith(QLatin1Char(')')) || text.size() < 3) {
        throw RestError::parse(QStringLiteral("\"failed to parse logic tree (%1)\"").arg(text));
    }
    // The outermost group is depth 1, so eight levels pass and a ninth is refused before it
    // recurses.
    if (depth > kMaxLogicDepth) {
        throw RestError::parse(QStringLiteral("\"failed to parse logic tree\" (nested more than %1 levels deep)").arg(kMaxLogicDepth));
    }
    FilterNode node;
    node.kind = isAnd ? FilterNode::Kind::And : FilterNode::Kind::Or;
    node.negate = negate;
    // The dot matches line breaks too, so a group whose quoted value contains one is still
    // recognised as a group.
    static const QRegularExpression group(QStringLiteral("^(not\\.)?(and|or)(\\(.*\\))$"),
                                          QRegularExpression::DotMatchesEverythingOption);
    for (const QString& part : QueryParser::splitTopLevel(text.mid(1, text.size() - 2), QLatin1Char(','))) {
        if (const auto m = group.match(part); m.hasMatch()) {
            node.children.push_back(parseLogicLevel(m.captured(3), m.captured(2) == QLatin1String("and"),
                                                    !m.captured(1).isEmpty(), depth + 1));
            continue;
        }
        // Divides column from operator at the first unquoted dot, so `"a.b".eq.1` filters column
        // a.b. Zero means an empty column name and is refused like a missing dot.
        const qsizetype dot = findUnquoted(part, QLatin1Char('.'));
        if (dot <= 0) {
            throw RestError::parse(QStringLiteral("\"failed to parse logic tree (%1)\"").arg(text));
        }
        node.children.push_back(parseLeaf(part.left(dot), part.mid(dot + 1), true));
    }
    return node;
}

}  // namespace

// Text not enclosed in a pair of quotes comes back unchanged, so callers may pass plain names and
// values as well.
QString QueryParser::unquote(const QString& text) {
    if (text.size() < 2 || !text.startsWith(QLatin1Char('"')) || !text.endsWith(QLatin1Char('"'))) {
        return text;
    }
    QString out;
    for (qsizetype i = 1; i < text.size() - 1; ++i) {
        // A backslash directly before the closing quote has nothing left to escape and is kept as
        // a character.
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size() - 1) {
            ++i;
        }
        out += text[i];
    }
    return out;
}

// Parts keep their quotes and escapes for the caller to unquote. There is always one part more
// than there are splitting separators, so empty text gives one empty part.
QStringList QueryParser::splitTopLevel(const QString& text, QChar separator) {
    QStringList parts;
    QString current;
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            current += c;
            if (c == QLatin1Char('\\') && i + 1 < text.size()) {
                current += text[++i];
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('(') || c == QLatin1Char('{')) {
            // Braces nest like parentheses, which keeps an array value such as "cs.{a,b}" in one
            // piece inside a logic tree.
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char('}')) {
            --depth;
        } else if (c == separator && depth == 0) {
            parts << current;
            current.clear();
            continue;
        }
        current += c;
    }
    if (quoted || depth != 0) {
        throw RestError::parse(QStringLiteral("\"unbalanced quotes or parentheses\" (%1)").arg(text));
    }
    parts << current;
    return parts;
}

std::vector<SelectItem> QueryParser::parseSelect(const QString& text) {
    // A new budget for each call, so the limits apply to one select list as a whole.
    SelectBudget budget;
    return parseSelectLevel(text, budget);
}

FilterNode QueryParser::parseFilter(const QString& column, const QString& text) {
    return parseLeaf(column, text, false);
}

FilterNode QueryParser::parseLogic(const QString& text, bool isAnd, bool negate) {
    return parseLogicLevel(text, isAnd, negate, 1);
}

// "name.desc.nullslast" sorts by name, descending, nulls last. Later modifiers override earlier
// ones, and without a nulls modifier nullsFirst keeps its default.
std::vector<OrderTerm> QueryParser::parseOrder(const QString& text) {
    std::vector<OrderTerm> terms;
    for (const QString& part : splitTopLevel(text, QLatin1Char(','))) {
        const qsizetype dot = findUnquoted(part, QLatin1Char('.'));
        OrderTerm term;
        std::tie(term.column, term.path) = columnWithPath(dot < 0 ? part : part.left(dot));
        const QStringList modifiers = dot < 0 ? QStringList() : part.mid(dot + 1).split(QLatin1Char('.'));
        for (const QString& modifier : modifiers) {
            if (modifier == QLatin1String("asc")) {
                term.descending = false;
            } else if (modifier == QLatin1String("desc")) {
                term.descending = true;
            } else if (modifier == QLatin1String("nullsfirst")) {
                term.nullsFirst = true;
            } else if (modifier == QLatin1String("nullslast")) {
                term.nullsFirst = false;
            } else {
                throw RestError::parse(QStringLiteral("\"failed to parse order (%1)\"").arg(part));
            }
        }
        // An empty order value or a stray comma also arrives here as a part without a column.
        if (term.column.isEmpty()) {
            throw RestError::parse(QStringLiteral("\"failed to parse order (%1)\"").arg(part));
        }
        terms.push_back(term);
    }
    return terms;
}

RestQuery QueryParser::parse(const QList<QPair<QString, QString>>& pairs, bool keysAreArguments) {
    RestQuery query;
    // The selection when no "select" key is present; one that is present replaces it.
    query.select = parseSelect(QStringLiteral("*"));
    const auto number = [](const QString& key, const QString& value) {
        bool ok = false;
        const long long n = value.toLongLong(&ok);
        // Text that is no number, or too large for a long long, clears `ok` and is refused like a
        // negative one.
        if (!ok || n < 0) {
            throw RestError::parse(QStringLiteral("\"failed to parse %1\" (%2)").arg(key, value));
        }
        return n;
    };
    for (const auto& [key, value] : pairs) {
        if (key == QLatin1String("select")) {
            query.select = parseSelect(value);
            continue;
        }
        // Skipped, or it would fall through and be read as a filter or an argument.
        if (key == QLatin1String("apikey")) {
            continue;
        }
        if (key == QLatin1String("columns") || key == QLatin1String("on_conflict")) {
            QStringList names;
            for (const QString& name : splitTopLevel(value, QLatin1Char(','))) {
                // Trimmed here because splitTopLevel leaves the spaces around a comma in place.
                names << unquote(name.trimmed());
            }
            (key == QLatin1String("columns") ? query.columns : query.onConflict) = names;
            continue;
        }
        // The last segment says what the key sets and those before it name the embed it applies
        // to: "posts.order" orders the shape "posts", while plain "order" goes to the shape with
        // the empty key.
        QStringList segments = splitTopLevel(key, QLatin1Char('.'));
        const QString last = segments.takeLast();
        bool negate = false;
        // "posts.not.or" negates the group and drops "not" from the path, so it lands in the same
        // shape as "posts.or".
        if ((last == QLatin1String("or") || last == QLatin1String("and")) && !segments.isEmpty() &&
            segments.last() == QLatin1String("not")) {
            segments.removeLast();
            negate = true;
        }
        // Created on first use and then shared by later keys with the same path: their filters add
        // up, while a repeated order, limit or offset replaces the earlier one.
        Shape& shape = query.shapes[segments.join(QLatin1Char('.'))];
        if (last == QLatin1String("order")) {
            shape.order = parseOrder(value);
        } else if (last == QLatin1String("limit")) {
            shape.limit = number(key, value);
        } else if (last == QLatin1String("offset")) {
            shape.offset = number(key, value);
        } else if (last == QLatin1String("or") || last == QLatin1String("and")) {
            shape.filters.push_back(parseLogic(value, last == QLatin1String("and"), negate));
        } else if (keysAreArguments && segments.isEmpty()) {
            // Tested after the reserved words, so a key such as "limit" still sets the limit. A
            // dotted key is read as a filter even when keys are arguments.
            query.arguments.emplace_back(key, value);
        } else {
            shape.filters.push_back(parseFilter(last, value));
        }
    }
    return query;
}

}  // namespace zelmo::gateway
