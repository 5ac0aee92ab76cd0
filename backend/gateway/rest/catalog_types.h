#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zelmo::gateway {

struct ColumnInfo {
    QString name;
    QString typeName;  // pg_type.typname, e.g. int8, _text, timestamptz
};

struct ForeignKey {
    QString name;
    QString table;
    QStringList columns;
    QString refTable;
    QStringList refColumns;
};

// A view listing rows of a table that its row-level security hides from the caller, with a subset of
// the table's columns (declared in internal.row_directories). Reads show those rows too, with every
// column the view lacks as null.
struct RowDirectory {
    QString relation;  // quoted, schema-qualified
    QStringList columns;
};

struct TableInfo {
    QString schema;
    QString name;
    std::vector<ColumnInfo> columns;
    QStringList primaryKey;
    std::vector<QStringList> uniqueKeys;  // primary key included
    std::optional<RowDirectory> directory;
    // The writes ("INSERT", "UPDATE", "DELETE") the role of callers without a user holds on it: one it
    // lacks is refused before the request's body is read.
    QSet<QString> anonymousWrites;

    const ColumnInfo* column(const QString& columnName) const {
        for (const auto& c : columns) {
            if (c.name == columnName) {
                return &c;
            }
        }
        return nullptr;
    }
};

struct FunctionInfo {
    QString schema;
    QString name;
    QStringList argNames;
    QStringList argTypes;  // format_type text, used in a column definition list
    int defaults = 0;
    bool returnsSet = false;
    bool returnsVoid = false;
    bool returnsComposite = false;
    bool isVolatile = true;
};

// How an embedded relation hangs off its parent.
struct Relationship {
    const ForeignKey* fk = nullptr;
    bool parentHoldsKey = false;  // the parent row carries the FK columns (many-to-one / one-to-one)
    bool toOne = false;
};

}  // namespace zelmo::gateway
