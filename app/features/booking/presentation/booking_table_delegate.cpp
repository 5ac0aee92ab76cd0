/*
 * Paints five columns of the booking table straight from the model's cells and handles the tick
 * and tooltip events on them; other columns go to the base delegate. The paint method picks a
 * painter by column index and hands it the cell. The delivery marks take their place from pairRect
 * both when painted and when a tooltip is looked up, so what is drawn and what is pointed at
 * agree. Cut texts go through one cache that the const paint path fills. A tick is only emitted as
 * a signal; the model's cell is not changed here.
 */
#include "features/booking/presentation/booking_table_delegate.h"

#include "core/utils/phone/phone.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/data_table_model.h"
#include "shared/widgets/pill_painter.h"
#include "shared/widgets/plain_tool_tip.h"
#include "shared/widgets/typography.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

namespace zelmo {
namespace {

constexpr int kBarWidth = 3;
constexpr int kBarGap = 9;
constexpr int kLineGap = 1;
constexpr int kPillGap = 6;
constexpr int kMarkGap = 2;
constexpr int kElidedCacheLimit = 20000;

QFont weighted(QFont font, QFont::Weight weight) {
    font.setWeight(weight);
    return font;
}

QColor muted(const QPalette& palette) { return palette.color(QPalette::PlaceholderText); }

}  // namespace

// The model is kept by reference, so it must outlive this delegate.
BookingTableDelegate::BookingTableDelegate(const DataTableModel& model, Columns columns, QObject* parent)
    : DataTableDelegate(model, parent), m_rows(model), m_columns(columns) {}

// The key joins font, width and text, since each of them changes the cut. The U+001F separators
// keep the parts from running together: without them, width 12 with "3 Main" and width 123 with "
// Main" would share a key.
QString BookingTableDelegate::elided(const QString& text, const QFont& font, int width) const {
    QString key = font.key();
    key += QChar(u'\x1f') + QString::number(width) + QChar(u'\x1f') + text;
    const auto found = m_elided.constFind(key);
    if (found != m_elided.constEnd()) {
        return *found;
    }
    // Each new column width adds fresh entries, so the whole cache is dropped once it is over the
    // limit. The test comes before the insert, so it can hold 20001 entries; texts still on screen
    // are simply measured again.
    if (m_elided.size() > kElidedCacheLimit) {
        m_elided.clear();
    }
    const QString cut = QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
    m_elided.insert(key, cut);
    return cut;
}

// Centres the two lines and their gap as one block. In a cell 38 high at top 0 the centre is 18;
// with line heights 18 and 15 the block is 34, so top is 18 - 17 + 1 = 2, leaving 2 pixels above
// and below. The + 1 makes up for QRect's centre rounding down on even heights.
std::pair<QRect, QRect> BookingTableDelegate::lines(const QRect& area) const {
    const int first = QFontMetrics(Typography::strong()).height();
    const int second = QFontMetrics(Typography::caption()).height();
    const int top = area.center().y() - (first + kLineGap + second) / 2 + 1;
    return {QRect(area.left(), top, area.width(), first),
            QRect(area.left(), top + first + kLineGap, area.width(), second)};
}

// For a 38 pixel cell at top 0 this gives 18 - 9 + 1 = 10, so 10 pixels stay free above and below
// the box.
QRect BookingTableDelegate::tickRect(const QRect& cell) const {
    return {cell.left() + kEdgeMargin, cell.center().y() - kTickBox / 2 + 1, kTickBox, kTickBox};
}

// Takes the full cell rectangle and applies contentRect itself, so callers must not pass an area
// already reduced. A pair is 2 * 16 + 2 = 34 wide, and with the gap of 10 pair 1 starts 44 pixels
// right of pair 0.
QRect BookingTableDelegate::pairRect(const QRect& cell, const QModelIndex& index, int pair) const {
    const QRect area = contentRect(cell, index);
    const int width = 2 * kMark + kMarkGap;
    return {area.left() + pair * (width + kPairGap), area.center().y() - kMark / 2 + 1, width, kMark};
}

void BookingTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int column = index.column();
    // An absent column is -1, which no valid index has, so its painter is never chosen.
    if (column != m_columns.tick && column != m_columns.reference && column != m_columns.client &&
        column != m_columns.number && column != m_columns.delivery) {
        DataTableDelegate::paint(painter, option, index);
        return;
    }
    // The base paint is skipped for these columns, so the background has to be painted here,
    // before the contents.
    paintBackground(*painter, option);
    const DataCell& cell = m_rows.cell(index);
    const QRect area = contentRect(option.rect, index);
    // The painter is shared with the cells painted next; save and restore keep the antialiasing,
    // pens and fonts set below from leaking into them.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (column == m_columns.tick) {
        paintTick(*painter, option, cell);
    } else if (column == m_columns.reference) {
        paintReference(*painter, option, area, cell);
    } else if (column == m_columns.client) {
        paintClient(*painter, option, area, cell);
    } else if (column == m_columns.number) {
        paintNumber(*painter, option, area, cell);
    } else {
        paintDelivery(*painter, option, index);
    }
    painter->restore();
}

void BookingTableDelegate::paintTick(QPainter& painter, const QStyleOptionViewItem& option, const DataCell& cell) const {
    // The half pixel inset puts the outline on pixel centres, so its straight edges look even.
    const QRectF box = QRectF(tickRect(option.rect)).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool ticked = cell.text == kTicked;
    const QColor accent = AppColors::brand();
    painter.setPen(QPen(ticked ? accent : option.palette.color(QPalette::Mid).darker(130), 1.5));
    painter.setBrush(ticked ? accent : QColor(Qt::transparent));
    painter.drawRoundedRect(box, 4, 4);
    if (ticked) {
        QPainterPath tick;
        // The offsets are tuned to kTickBox = 18. For a cell box at 0,0 the stroke runs from (4.5,
        // 9.5) down to (8, 13) and up to (14, 5.5); another box size needs new offsets.
        tick.moveTo(box.left() + 4, box.center().y() + 0.5);
        tick.lineTo(box.left() + 7.5, box.bottom() - 4.5);
        tick.lineTo(box.right() - 3.5, box.top() + 5);
        painter.setPen(QPen(AppColors::onColor(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    }
}

void BookingTableDelegate::paintReference(QPainter& painter, const QStyleOptionViewItem& option, const QRect& area,
                                          const DataCell& cell) const {
    const auto [first, second] = lines(area);
    painter.setPen(Qt::NoPen);
    // A cell without a valid colour still gets its bar, in the brand colour.
    painter.setBrush(cell.color.isValid() ? cell.color : AppColors::brand());
    painter.drawRoundedRect(QRectF(area.left(), first.top(), kBarWidth, second.bottom() - first.top()), 1.5, 1.5);
    const int left = area.left() + kBarWidth + kBarGap;
    // QRect::right() is left + width - 1, hence the + 1 to get the full width up to the edge.
    const int width = area.right() + 1 - left;
    const QFont bold = weighted(Typography::body(), QFont::Bold);
    painter.setFont(bold);
    painter.setPen(option.palette.color(QPalette::Text));
    painter.drawText(QRect(left, first.top(), width, first.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     elided(cell.text, bold, width));
    const QFont small = Typography::caption();
    painter.setFont(small);
    painter.setPen(muted(option.palette));
    painter.drawText(QRect(left, second.top(), width, second.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     elided(cell.secondary, small, width));
}

void BookingTableDelegate::paintClient(QPainter& painter, const QStyleOptionViewItem& option, const QRect& area,
                                       const DataCell& cell) const {
    const auto [first, second] = lines(area);
    // The pill's text travels in the first action's tooltip; no action or an empty tooltip means
    // no pill, and the name may use the whole width.
    const QString pill = cell.actions.isEmpty() ? QString() : cell.actions.first().toolTip;
    int nameWidth = area.width();
    QSize pillSize;
    std::optional<PillPainter> pillPainter;
    if (!pill.isEmpty()) {
        pillPainter.emplace(pill, cell.color, QIcon(), true);
        pillSize = pillPainter->size();
        // The pill keeps its room; a long name gives way.
        nameWidth = qMax(0, area.width() - pillSize.width() - kPillGap);
    }
    const QFont strong = Typography::strong();
    const QString name = elided(cell.text, strong, nameWidth);
    painter.setFont(strong);
    painter.setPen(option.palette.color(QPalette::Text));
    painter.drawText(QRect(first.left(), first.top(), nameWidth, first.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
    if (pillPainter) {
        // The pill follows the name as cut, not the room kept for it. In an area 200 wide with a
        // pill of 60 the name may take 134; a name of 80 puts the pill at 86, while a long one
        // pushes it to 140 at most.
        const int left = first.left() + QFontMetrics(strong).horizontalAdvance(name) + kPillGap;
        const QRect room(left, first.center().y() - pillSize.height() / 2, area.right() + 1 - left, pillSize.height());
        pillPainter->paint(painter, room, Qt::AlignLeft | Qt::AlignVCenter);
    }
    const QFont small = Typography::caption();
    painter.setFont(small);
    painter.setPen(muted(option.palette));
    painter.drawText(second, Qt::AlignLeft | Qt::AlignVCenter, elided(cell.secondary, small, second.width()));
}

// The number takes its room first and the note gets the rest. With an area 150 wide at 0, a number
// of 100 and a note of 60, the note starts at 106 and is cut to 44. A note width of 0, returned
// when there is no note or no room, tells the caller to draw none.
std::pair<QRect, QRect> BookingTableDelegate::numberLayout(const QRect& area, int numberWidth, int noteWidth) {
    constexpr int kGap = 6;
    const QRect number(area.left(), area.top(), std::min(numberWidth, area.width()), area.height());
    const int noteLeft = number.right() + 1 + kGap;
    const int room = std::max(0, area.right() + 1 - noteLeft);
    return {number, QRect(noteLeft, area.top(), noteWidth > 0 ? std::min(noteWidth, room) : 0, area.height())};
}

void BookingTableDelegate::paintNumber(QPainter& painter, const QStyleOptionViewItem& option, const QRect& area,
                                       const DataCell& cell) const {
    // When the formatter returns nothing, a muted "--" stands in and the note is dropped as well;
    // otherwise the number is drawn in the link colour.
    const QString formatted = Phone::format(cell.text);
    const QString number = formatted.isEmpty() ? QStringLiteral("--") : formatted;
    const QFont font = Typography::body();
    const QFont small = Typography::caption();
    const QString note = formatted.isEmpty() ? QString() : cell.secondary;
    // A pixel or two more than measured, so a text that fits is not cut by rounding.
    const auto [numberArea, noteArea] = numberLayout(area, QFontMetrics(font).horizontalAdvance(number) + 2,
                                                     note.isEmpty() ? 0 : QFontMetrics(small).horizontalAdvance(note) + 2);
    painter.setFont(font);
    painter.setPen(formatted.isEmpty() ? muted(option.palette) : option.palette.color(QPalette::Link));
    painter.drawText(numberArea, Qt::AlignLeft | Qt::AlignVCenter, elided(number, font, numberArea.width()));
    if (noteArea.width() > 0) {
        painter.setFont(small);
        painter.setPen(muted(option.palette));
        painter.drawText(noteArea, Qt::AlignLeft | Qt::AlignVCenter, elided(note, small, noteArea.width()));
    }
}

void BookingTableDelegate::paintDelivery(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const DataCell& cell = m_rows.cell(index);
    // Without markers the cell's own text is shown, not cut to the column.
    if (cell.actions.isEmpty()) {
        painter.setFont(Typography::body());
        painter.setPen(muted(option.palette));
        painter.drawText(contentRect(option.rect, index), Qt::AlignLeft | Qt::AlignVCenter, cell.text);
        return;
    }
    // Counts whole pairs only, so a last action without a partner is not drawn: five actions give
    // pairs 0 and 1. The tooltip lookup uses the same condition and must keep to it.
    for (int pair = 0; 2 * pair + 1 < cell.actions.size(); ++pair) {
        const QRect marks = pairRect(option.rect, index, pair);
        cell.actions[2 * pair].icon.paint(&painter, QRect(marks.left(), marks.top(), kMark, kMark));
        cell.actions[2 * pair + 1].icon.paint(&painter, QRect(marks.left() + kMark + kMarkGap, marks.top(), kMark, kMark));
    }
}

bool BookingTableDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) {
    if (!index.isValid() || index.column() != m_columns.tick) {
        return DataTableDelegate::editorEvent(event, model, option, index);
    }
    const auto type = event->type();
    // Only these three types pass, which is what makes the cast to QMouseEvent below valid.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick) {
        return false;
    }
    // The whole cell is the tick box's: a press there never opens the booking.
    if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && type == QEvent::MouseButtonRelease) {
        // Emitted on the left button's release only, so a press and its release do not report
        // twice. The box looks ticked only once the cell's text becomes kTicked.
        emit tickToggled(index);
    }
    // Presses, double clicks and other buttons are consumed too, though they report nothing.
    return true;
}

bool BookingTableDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !index.isValid() || index.column() != m_columns.delivery) {
        return DataTableDelegate::helpEvent(event, view, option, index);
    }
    const DataCell& cell = m_rows.cell(index);
    for (int pair = 0; 2 * pair + 1 < cell.actions.size(); ++pair) {
        const QRect marks = pairRect(option.rect, index, pair);
        if (marks.contains(event->pos())) {
            // The pair's first action carries the tooltip for both marks. Passing the marks'
            // rectangle lets Qt hide the tip when the pointer leaves the pair.
            QToolTip::showText(event->globalPos(), plainToolTip(cell.actions[2 * pair].toolTip), view, marks);
            return true;
        }
    }
    // Between or beside the pairs an earlier tip is taken down, and returning true keeps the base
    // delegate from showing one of its own.
    QToolTip::hideText();
    return true;
}

}  // namespace zelmo
