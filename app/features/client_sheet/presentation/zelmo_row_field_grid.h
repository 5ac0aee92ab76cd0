#pragma once

#include "features/client_sheet/domain/zelmo_column.h"
#include "features/client_sheet/domain/zelmo_row.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace zelmo {

class ZelmoRowField;

// Every field of a sheet row but its phone numbers, in column order, wrapped from left to right.
// A click on a field asks for its column to be edited.
class ZelmoRowFieldGrid : public QWidget {
    Q_OBJECT
public:
    // A field's width in a wide window.
    static constexpr int kFieldWidth = 320;

    using EditColumn = std::function<void(const ZelmoColumn&)>;

    ZelmoRowFieldGrid(const ZelmoRow& row, const std::vector<ZelmoColumn>& columns, int fieldWidth, EditColumn edit,
                      QWidget* parent = nullptr);

    // The text shown for the row's value in `column`: an agent column the row's agent name whatever
    // the stored value ("--" without one), otherwise as the grid shows the cell.
    static QString _display(const ZelmoColumn& column, const ZelmoRow& row);
    // Whether the row's value in `column` is missing or empty once trimmed.
    static bool _isBlank(const ZelmoColumn& column, const ZelmoRow& row);

    // The fields, in order.
    const QList<ZelmoRowField*>& fields() const { return m_fields; }

private:
    QList<ZelmoRowField*> m_fields;
};

}  // namespace zelmo
