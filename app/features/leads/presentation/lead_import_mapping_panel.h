#pragma once

#include "features/leads/presentation/lead_import_mapping.h"

#include <QStringList>
#include <QWidget>

namespace zelmo {

class AppDropdown;
class FilterChip;

// The column choices: a drop-down of columns per lead field, and a chip per column that keeps it
// with every lead as extra data.
class LeadImportMappingPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 360;

    explicit LeadImportMappingPanel(QWidget* parent = nullptr);

    // Offers the sheet's columns.
    void setHeaders(const QStringList& headers);
    void showMapping(const LeadImportMapping& mapping);

    AppDropdown* fieldDropdown(const QString& fieldKey) const;
    FilterChip* extraChip(int column) const { return m_extraChips.value(column); }

signals:
    void fieldMapped(const QString& fieldKey, int column);
    void extraToggled(int column, bool kept);

private:
    QList<std::pair<QString, AppDropdown*>> m_dropdowns;
    QWidget* m_extras;
    QList<FilterChip*> m_extraChips;
};

}  // namespace zelmo
