/*
 * Paints two of the monitor's columns itself and leaves the others to the base delegate. The Agent
 * cell gets its dot and two lines of text from the row's cell. The Hours cell looks up the row's
 * key among the open sessions and works out the time at each paint, so the view must call
 * setOpenSince whenever its rows change.
 */
#include "features/attendance/presentation/attendance_table_delegate.h"

#include "features/attendance/presentation/attendance_rows.h"

#include "base/clock.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/data_table_model.h"
#include "shared/widgets/typography.h"

#include <QPainter>

namespace zelmo {
namespace {

constexpr int kLineGap = 1;
constexpr int kGlow = 3;

}  // namespace

AttendanceTableDelegate::AttendanceTableDelegate(const DataTableModel& model, const Clock& clock, QObject* parent)
    : DataTableDelegate(model, parent), m_rows(model), m_clock(clock) {}

// A row whose key is not among the open sessions shows its cell's own text, the stored hours.
QString AttendanceTableDelegate::hoursText(const QModelIndex& index) const {
    const auto open = m_openSince.constFind(m_rows.row(index.row()).key);
    return open == m_openSince.constEnd() ? m_rows.cell(index).text : AttendanceRows::runningTime(*open, m_clock.now());
}

void AttendanceTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (index.column() == AttendanceRows::agent) {
        paintAgent(*painter, option, index);
    } else if (index.column() == AttendanceRows::hours) {
        paintHours(*painter, option, index);
    } else {
        DataTableDelegate::paint(painter, option, index);
    }
}

void AttendanceTableDelegate::paintAgent(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    paintBackground(painter, option);
    const DataCell& cell = m_rows.cell(index);
    const QRect area = contentRect(option.rect, index);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The dot is set in by the glow's width whether or not there is a glow, so dots line up from
    // row to row. With a dot of 9 and a glow of 3 the centre lies 7.5 from the left, and the
    // glow's radius is 7.5 as well.
    const QPointF centre(area.left() + kDot / 2.0 + kGlow, area.center().y() + 1);
    // monitorRows gives this colour to people who are timed in; the two places must use the same
    // one.
    if (cell.color == AppColors::success()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::withOpacity(cell.color, 0.25));
        painter.drawEllipse(centre, kDot / 2.0 + kGlow, kDot / 2.0 + kGlow);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(cell.color);
    painter.drawEllipse(centre, kDot / 2.0, kDot / 2.0);

    // Dot, glow on both sides and gap: 9 + 6 + 10 puts the text 25 from the left edge.
    const int left = area.left() + kDot + 2 * kGlow + kDotGap;
    const QRect text(left, area.top(), area.right() - left, area.height());
    const QFont strong = Typography::strong();
    const QFont caption = Typography::caption();
    const int first = QFontMetrics(strong).height();
    const int second = cell.secondary.isEmpty() ? 0 : QFontMetrics(caption).height() + kLineGap;
    // Centres both lines as one block. Without a second line `second` is 0, and the name alone
    // sits in the middle.
    const int top = text.center().y() - (first + second) / 2 + 1;
    painter.setFont(strong);
    painter.setPen(option.palette.color(QPalette::Text));
    painter.drawText(QRect(text.left(), top, text.width(), first), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(strong).elidedText(cell.text, Qt::ElideRight, text.width()));
    if (!cell.secondary.isEmpty()) {
        painter.setFont(caption);
        painter.setPen(option.palette.color(QPalette::PlaceholderText));
        painter.drawText(QRect(text.left(), top + first + kLineGap, text.width(), second), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(caption).elidedText(cell.secondary, Qt::ElideRight, text.width()));
    }
    painter.restore();
}

void AttendanceTableDelegate::paintHours(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    paintBackground(painter, option);
    QFont font = Typography::body();
    painter.save();
    painter.setFont(font);
    painter.setPen(option.palette.color(QPalette::Text));
    painter.drawText(contentRect(option.rect, index), Qt::AlignRight | Qt::AlignVCenter, hoursText(index));
    painter.restore();
}

}  // namespace zelmo
