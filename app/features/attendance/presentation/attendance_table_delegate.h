#pragma once

#include "shared/widgets/data_table_delegate.h"

#include <QDateTime>
#include <QHash>
#include <QString>

namespace zelmo {

class Clock;

// Paints the monitor's table. The agent cell starts with a dot in the cell's colour (with a soft
// glow when the person is timed in); an open session's "Hours" cell shows its running time at the
// clock's now, read at every paint, so a repaint of that column moves the times on with no row made
// again. Everything else paints as the kit does.
class AttendanceTableDelegate : public DataTableDelegate {
    Q_OBJECT
public:
    static constexpr int kDot = 9;
    static constexpr int kDotGap = 10;

    AttendanceTableDelegate(const DataTableModel& model, const Clock& clock, QObject* parent = nullptr);

    // The time in of every open session shown, by row key.
    void setOpenSince(QHash<QString, QDateTime> openSince) { m_openSince = std::move(openSince); }
    // The text the "Hours" cell of `index` shows now.
    QString hoursText(const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintAgent(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintHours(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    const DataTableModel& m_rows;
    const Clock& m_clock;
    QHash<QString, QDateTime> m_openSince;
};

}  // namespace zelmo
