/*
 * Holds the choice of columns in two lists: m_fields has one slot per entry of LeadField::all(),
 * in that order, and m_extras lists the extra columns as chosen. guess() fills both from the
 * headers, setColumn and setExtra edit them, and extraNames and stored turn them into names and
 * records.
 */
#include "features/leads/presentation/lead_import_mapping.h"

#include "core/utils/spreadsheet/spreadsheet_reader.h"
#include "features/leads/presentation/lead_import_field.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace zelmo {

namespace {

// Gives the field's slot in m_fields, or -1 for an unknown key, which callers must test before
// indexing.
qsizetype fieldIndex(const QString& key) {
    const QList<LeadField>& fields = LeadField::all();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields[i].key == key) {
            return i;
        }
    }
    return -1;
}

}  // namespace

LeadImportMapping::LeadImportMapping() : m_fields(LeadField::all().size(), -1) {}

LeadImportMapping LeadImportMapping::guess(const QStringList& headers) {
    LeadImportMapping mapping;
    const QList<LeadField>& fields = LeadField::all();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        mapping.m_fields[i] = SpreadsheetReader::guessColumn(headers, fields[i].aliases);
    }
    for (int column = 0; column < int(headers.size()); ++column) {
        // This needs every field's guess to be in place. With four headers and fields on columns 0
        // and 2, the extras become 1 and 3.
        if (!mapping.m_fields.contains(column)) {
            mapping.m_extras.append(column);
        }
    }
    return mapping;
}

int LeadImportMapping::column(const QString& fieldKey) const {
    const qsizetype index = fieldIndex(fieldKey);
    return index < 0 ? -1 : m_fields[index];
}

int LeadImportMapping::phoneColumn() const { return column(LeadField::phoneKey()); }

void LeadImportMapping::setColumn(const QString& fieldKey, int column) {
    const qsizetype index = fieldIndex(fieldKey);
    if (index < 0) {
        return;
    }
    // Every negative column is stored as -1, so two unmapped fields compare equal.
    m_fields[index] = std::max(column, -1);
    if (column >= 0) {
        m_extras.removeAll(column);
    }
}

void LeadImportMapping::setExtra(int column, bool kept) {
    // Removing first keeps a column from being listed twice; keeping it again moves it to the end.
    m_extras.removeAll(column);
    if (kept && column >= 0) {
        m_extras.append(column);
    }
}

QList<std::pair<int, QString>> LeadImportMapping::extraNames(const QStringList& headers, const QStringList& reserved) const {
    // A copy is sorted, so the chosen order in m_extras stays as it is.
    QList<int> bySheetOrder = m_extras;
    std::sort(bySheetOrder.begin(), bySheetOrder.end());
    QSet<QString> taken(reserved.cbegin(), reserved.cend());
    QList<std::pair<int, QString>> names;
    names.reserve(bySheetOrder.size());
    for (const int column : std::as_const(bySheetOrder)) {
        const QString header = headers.value(column);
        QString name = header;
        // Headers "Note", "Note", "Note (2)" give "Note", "Note (2)" and "Note (2) (2)", as the
        // third finds its own header taken.
        for (int copy = 2; taken.contains(name); ++copy) {
            name = QStringLiteral("%1 (%2)").arg(header).arg(copy);
        }
        taken.insert(name);
        names.append({column, name});
    }
    return names;
}

std::vector<std::pair<QString, int>> LeadImportMapping::stored(const QStringList& headers) const {
    std::vector<std::pair<QString, int>> entries;
    QStringList keys;
    const QList<LeadField>& fields = LeadField::all();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        entries.emplace_back(fields[i].key, m_fields[i]);
        keys.append(fields[i].key);
    }
    // Names are worked out in sheet order but looked up by column, so the entries below can follow
    // the chosen order.
    QHash<int, QString> names;
    for (const auto& [column, name] : extraNames(headers, keys)) {
        names.insert(column, name);
    }
    for (const int column : m_extras) {
        entries.emplace_back(names.value(column), column);
    }
    return entries;
}

}  // namespace zelmo
