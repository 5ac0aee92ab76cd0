#pragma once

#include <QTableView>

namespace zelmo {

// The rows of a DataTable. Two things keep repainting to what changed: the view paints its own
// background, so Qt may move the painted rows when scrolling and paint only the rows that come
// into sight; and a refreshed row marks its own rectangle only (Qt's rectangle for a changed range
// reaches a pixel into the row below, which then repaints too).
class DataTableView : public QTableView {
    Q_OBJECT
public:
    explicit DataTableView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
};

}  // namespace zelmo
