#pragma once

#include "core/utils/spreadsheet/sheet_data.h"

#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace zelmo {

class DataTable;

// The first rows of the sheet as they will be read, with the phone column checked cell by cell: a
// green check and the number as it will be dialled, or a red mark and the cell as typed.
class LeadImportPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTableHeight = 320;

    explicit LeadImportPreview(QWidget* parent = nullptr);

    void showSheet(std::shared_ptr<const SheetData> sheet, int phoneColumn);

    DataTable* table() const { return m_table; }

private:
    QVBoxLayout* m_frame;
    DataTable* m_table = nullptr;
    // What the table shows, so that an unchanged sheet and phone column are not built again.
    std::shared_ptr<const SheetData> m_shown;
    int m_phoneColumn = -1;
};

}  // namespace zelmo
