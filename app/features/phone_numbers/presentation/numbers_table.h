#pragma once

#include "features/phone_numbers/domain/owned_number.h"
#include "shared/widgets/data_row.h"

#include <QHash>
#include <QIcon>
#include <QWidget>

#include <vector>

namespace zelmo {

class Clock;
class DataTable;
class NumbersTableDelegate;

// The account's numbers, one painted row each in the list's order (no widget per cell, no sorting,
// no selection), with "Assign" and "Release" on every row.
class NumbersTable : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 980;
    static constexpr const char* kAssignAction = "assign";
    static constexpr const char* kReleaseAction = "release";

    explicit NumbersTable(Clock* clock = nullptr, QWidget* parent = nullptr);

    DataTable* table() const { return m_table; }
    NumbersTableDelegate* delegate() const { return m_delegate; }
    void setNumbers(const std::vector<OwnedNumber>& numbers);

    // The cells of one number, in column order.
    DataRow row(const OwnedNumber& number) const;

signals:
    void assignRequested(const OwnedNumber& number);
    void releaseRequested(const OwnedNumber& number);

private:
    DataTable* m_table;
    NumbersTableDelegate* m_delegate;
    QHash<QString, OwnedNumber> m_numbers;
    QIcon m_assign;
    QIcon m_release;
};

}  // namespace zelmo
