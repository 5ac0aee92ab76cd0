#pragma once

#include <QList>
#include <QWidget>

namespace zelmo {

class Clock;

// A table-shaped loading placeholder: rows of equal-width bars, as many rows as asked for or as fit
// the height it is given (at least one). The bars pulse on `clock` (the UI clock), the system clock
// when none is given.
class TableSkeleton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarHeight = 11;
    static constexpr int kRowPitch = 25;  // bar and gap

    TableSkeleton(int rows, int columns, QWidget* parent = nullptr, Clock* clock = nullptr);

    int shownRows() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<QWidget*> m_rows;
};

}  // namespace zelmo
