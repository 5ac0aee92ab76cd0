/*
 * Passes loading and failure calls on to the one DataTable it creates, and re-emits that table's
 * number clicks without their first argument. The table is a child of the host, so Qt deletes it
 * along with the host.
 */
#include "shared/widgets/data_table_host.h"

#include "shared/widgets/data_table.h"

#include <QVBoxLayout>

namespace zelmo {

DataTableHost::DataTableHost(QList<DataColumn> columns, Clock& clock, QWidget* parent)
    : QWidget(parent), m_table(new DataTable(std::move(columns), this, &clock)) {
    auto* layout = new QVBoxLayout(this);
    // Without this the style's default margins would leave a gap around the table.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
    connect(m_table, &DataTable::numberClicked, this,
            [this](const QString&, const QString& number, const QPoint& at) { emit numberClicked(number, at); });
}

void DataTableHost::showLoading() { m_table->showLoading(); }

void DataTableHost::showFirstRows() { m_table->showFirstRows(); }

void DataTableHost::showError(const QString& message, std::function<void()> retry) {
    m_table->showError(message, std::move(retry));
}

void DataTableHost::showReloadFailure(std::exception_ptr failure, std::function<void()> retry) {
    m_table->showReloadFailure(std::move(failure), std::move(retry));
}

}  // namespace zelmo
