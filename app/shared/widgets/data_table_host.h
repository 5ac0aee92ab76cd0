#pragma once

#include "shared/widgets/data_column.h"

#include <QWidget>

#include <exception>
#include <functional>

namespace zelmo {

class Clock;
class DataTable;

// A list screen's table as a widget of its own: one DataTable fills it and stands in its loading and
// failed states, and a click on a phone cell's number is reported with the number alone. Subclasses
// fill the rows from their records.
class DataTableHost : public QWidget {
    Q_OBJECT
public:
    DataTable* table() const { return m_table; }

    void showLoading();
    void showFirstRows();
    void showError(const QString& message, std::function<void()> retry);
    void showReloadFailure(std::exception_ptr failure, std::function<void()> retry);

signals:
    void numberClicked(const QString& number, const QPoint& globalPos);

protected:
    // The loading bars move on `clock`.
    DataTableHost(QList<DataColumn> columns, Clock& clock, QWidget* parent = nullptr);

private:
    DataTable* m_table;
};

}  // namespace zelmo
