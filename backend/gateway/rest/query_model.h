#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace zelmo::gateway {

// A JSON path step after a column: "->key" or "->>key".
struct JsonStep {
    bool asText = false;
    QString key;
};

// One item of a select list: "*", a column (with alias, JSON path, cast) or an embedded relation.
struct SelectItem {
    enum class Kind { Star, Column, Embed };
    Kind kind = Kind::Column;
    QString alias;
    QString name;
    std::vector<JsonStep> path;
    QString cast;
    QString hint;
    bool inner = false;
    std::vector<SelectItem> children;

    QString outputName() const {
        if (!alias.isEmpty()) {
            return alias;
        }
        return path.empty() ? name : path.back().key;
    }
};

// A horizontal filter: a leaf "column op value" or an and/or group, either possibly negated.
struct FilterNode {
    enum class Kind { Leaf, And, Or };
    Kind kind = Kind::Leaf;
    bool negate = false;
    QString column;
    std::vector<JsonStep> path;
    QString op;
    QString value;
    QStringList list;  // values of "in"
    std::vector<FilterNode> children;
};

struct OrderTerm {
    QString column;
    std::vector<JsonStep> path;
    bool descending = false;
    std::optional<bool> nullsFirst;
};

// Filters, order and paging for one level: the root ("") or an embed path ("members", "a.b").
struct Shape {
    std::vector<FilterNode> filters;
    std::vector<OrderTerm> order;
    std::optional<long long> limit;
    std::optional<long long> offset;
};

struct RestQuery {
    std::vector<SelectItem> select;
    std::map<QString, Shape> shapes;
    QStringList onConflict;
    QStringList columns;
    std::vector<std::pair<QString, QString>> arguments;  // non-reserved keys, for GET rpc
};

}  // namespace zelmo::gateway
