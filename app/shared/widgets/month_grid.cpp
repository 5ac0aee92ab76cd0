/*
 * Paints a month of days and maps between dates and pixels. The setters store state and schedule a
 * repaint, and paintEvent() draws from that state alone. dayRect() and dayAt() are inverses built
 * on the same origin() and gridStart(), so what is drawn and what is clicked agree. A click is
 * only reported through dayClicked(); the owner decides on the new range and passes it back with
 * setRange().
 */
#include "shared/widgets/month_grid.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/typography.h"

#include <QMouseEvent>
#include <QPainter>

namespace zelmo {
namespace {

constexpr qreal kMarkDiameter = 32;
constexpr qreal kBandHeight = 32;
const char* const kWeekdayLetters[] = {"S", "M", "T", "W", "T", "F", "S"};

}  // namespace

MonthGrid::MonthGrid(QWidget* parent) : QWidget(parent) {
    // Without tracking, move events arrive only while a button is held, and hovering would not
    // show.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void MonthGrid::setMonth(const QDate& day) {
    // Kept as the first of the month, which gridStart() and the paint loop rely on. An invalid day
    // leaves an invalid month, for which nothing is drawn or hit.
    m_month = QDate(day.year(), day.month(), 1);
    m_hovered = QDate();
    update();
}

void MonthGrid::setSelectable(const QDate& first, const QDate& last) {
    m_first = first;
    m_last = last;
    update();
}

void MonthGrid::setToday(const QDate& today) {
    m_today = today;
    update();
}

void MonthGrid::setRange(const std::optional<DateRange>& range) {
    m_range = range;
    update();
}

void MonthGrid::setFocusDay(const QDate& day) {
    m_focusDay = day;
    update();
}

QSize MonthGrid::sizeHint() const { return QSize(7 * kCellWidth, kHeaderHeight + kWeeks * kCellHeight); }

QPoint MonthGrid::origin() const { return QPoint((width() - 7 * kCellWidth) / 2, kHeaderHeight); }

QDate MonthGrid::gridStart() const {
    // Weeks run from Sunday; dayOfWeek() gives Monday 1 .. Sunday 7.
    return m_month.addDays(-(m_month.dayOfWeek() % 7));
}

QRect MonthGrid::dayRect(const QDate& day) const {
    if (!m_month.isValid() || day.year() != m_month.year() || day.month() != m_month.month()) {
        return {};
    }
    // Counts cells from the grid's first Sunday: index 10 is column 3 of row 1, so 120 right and
    // 36 down from the origin. At most 6 leading days and 31 days make 37, which fits the 42
    // cells.
    const qint64 index = gridStart().daysTo(day);
    return QRect(origin() + QPoint(int(index % 7) * kCellWidth, int(index / 7) * kCellHeight), QSize(kCellWidth, kCellHeight));
}

QDate MonthGrid::dayAt(const QPoint& point) const {
    const QPoint local = point - origin();
    // Negative offsets must be turned away before the division, which rounds towards zero and
    // would put -5 in the first column or row.
    if (!m_month.isValid() || local.x() < 0 || local.y() < 0 || local.x() >= 7 * kCellWidth ||
        local.y() >= kWeeks * kCellHeight) {
        return {};
    }
    // Evaluated left to right, so the row is cut to a whole number before the 7: (130, 40) gives
    // row 1 and column 3, cell 10.
    const QDate day = gridStart().addDays(local.y() / kCellHeight * 7 + local.x() / kCellWidth);
    return day.month() == m_month.month() ? day : QDate();
}

bool MonthGrid::isSelectable(const QDate& day) const {
    // An invalid bound leaves that side open; with neither set, any valid day can be picked.
    return day.isValid() && (!m_first.isValid() || day >= m_first) && (!m_last.isValid() || day <= m_last);
}

void MonthGrid::paintEvent(QPaintEvent*) {
    if (!m_month.isValid()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text = palette().color(QPalette::WindowText);
    const QColor brand = AppColors::brand();

    painter.setFont(Typography::caption());
    painter.setPen(AppColors::muted());
    for (int column = 0; column < 7; ++column) {
        painter.drawText(QRect(origin().x() + column * kCellWidth, 0, kCellWidth, kHeaderHeight), Qt::AlignCenter,
                         QString::fromLatin1(kWeekdayLetters[column]));
    }

    const QFont plain = Typography::body();
    const QFont bold = Typography::strong();
    // Drawn back to front within a cell: band, disc, rings, number.
    for (QDate day = m_month; day.month() == m_month.month(); day = day.addDays(1)) {
        const QRectF cell = dayRect(day);
        const QPointF centre = cell.center();
        const QRectF mark(centre - QPointF(kMarkDiameter / 2, kMarkDiameter / 2), QSizeF(kMarkDiameter, kMarkDiameter));
        const bool isEnd = m_range && (day == m_range->first || day == m_range->last);
        // A range of a single day gets its disc but no band.
        if (m_range && m_range->first < m_range->last && m_range->contains(day)) {
            // The band runs between the two ends, from the centre of each end's cell.
            QRectF band(cell.left(), centre.y() - kBandHeight / 2, cell.width(), kBandHeight);
            if (day == m_range->first) {
                // Half a cell at each end, full cells between, so neighbouring pieces join up
                // behind the discs.
                band.setLeft(centre.x());
            }
            if (day == m_range->last) {
                band.setRight(centre.x());
            }
            painter.fillRect(band, AppColors::withOpacity(brand, 0.16));
        }
        const bool selectable = isSelectable(day);
        painter.setPen(Qt::NoPen);
        if (isEnd) {
            painter.setBrush(brand);
            painter.drawEllipse(mark);
        } else if (selectable && day == m_hovered) {
            painter.setBrush(AppColors::withOpacity(brand, 0.10));
            painter.drawEllipse(mark);
        }
        if (day == m_focusDay) {
            painter.setBrush(Qt::NoBrush);
            // On a filled end the ring takes the text colour, as a brand one would merge with the
            // disc.
            painter.setPen(QPen(isEnd ? text : brand, 2));
            painter.drawEllipse(mark.adjusted(-2, -2, 2, 2));
        }
        if (day == m_today && !isEnd) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(brand, 1));
            // Inset by half the pen's width, so the stroke stays within the mark.
            painter.drawEllipse(mark.adjusted(0.5, 0.5, -0.5, -0.5));
        }
        painter.setFont(isEnd ? bold : plain);
        painter.setPen(isEnd ? AppColors::onColor() : selectable ? text : AppColors::withOpacity(text, 0.35));
        painter.drawText(cell, Qt::AlignCenter, QString::number(day.day()));
    }
}

void MonthGrid::mouseMoveEvent(QMouseEvent* event) {
    const QDate day = dayAt(event->position().toPoint());
    // Repaints when the pointer enters another day, not on each move. Off the days, dayAt() gives
    // an invalid date, which clears the highlight.
    if (day != m_hovered) {
        m_hovered = day;
        setCursor(isSelectable(day) ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

void MonthGrid::mouseReleaseEvent(QMouseEvent* event) {
    const QDate day = dayAt(event->position().toPoint());
    // isSelectable() also refuses the invalid date of a release outside the month's days.
    if (event->button() == Qt::LeftButton && isSelectable(day)) {
        emit dayClicked(day);
    }
}

void MonthGrid::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_hovered = QDate();
    update();
}

}  // namespace zelmo
