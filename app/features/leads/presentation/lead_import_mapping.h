#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace zelmo {

// Which sheet column feeds each lead field, and which columns are kept with every lead as extra
// data. A column index of -1 means the field is not mapped.
class LeadImportMapping {
public:
    // Every field unmapped, no extra column.
    LeadImportMapping();

    // Each field's column guessed from the headers by its aliases; every column no field took is
    // kept as extra data, in column order.
    static LeadImportMapping guess(const QStringList& headers);

    int column(const QString& fieldKey) const;
    int phoneColumn() const;
    // Maps the field to `column` (-1: not mapped). A mapped column stops being extra data; one that
    // is unmapped again does not come back to it by itself.
    void setColumn(const QString& fieldKey, int column);

    // The extra columns in the order they were chosen.
    const QList<int>& extraColumns() const { return m_extras; }
    bool isExtra(int column) const { return m_extras.contains(column); }
    // Keeps the column (at the end of the order) or stops keeping it.
    void setExtra(int column, bool kept);

    // The extra columns in sheet order, each with its name: the header, and for a header already taken
    // (by an extra column further left, or one of `reserved`) the header with " (2)", " (3)"... so
    // that no two columns share a name and none replaces a reserved one.
    QList<std::pair<int, QString>> extraNames(const QStringList& headers, const QStringList& reserved = {}) const;

    // What the batch records about the mapping: every field key with its column (-1 included), then
    // each extra column under its name, in the order they were chosen.
    std::vector<std::pair<QString, int>> stored(const QStringList& headers) const;

    bool operator==(const LeadImportMapping& other) const = default;

private:
    QList<int> m_fields;  // one column per field, in the fields' order
    QList<int> m_extras;
};

}  // namespace zelmo
