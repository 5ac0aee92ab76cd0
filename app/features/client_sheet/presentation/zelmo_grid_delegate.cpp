/*
 * Draws the sheet's cells by hand from ZelmoGridModel and turns mouse releases on them into
 * signals that name a row; it changes no sheet data itself. The static rect functions place the
 * tick box, open button and remove cross for painting, clicks and tooltips alike, and showsChip()
 * decides both how a phone cell looks and which signal a click sends, so picture and reaction move
 * together. Shortened texts and formatted numbers are kept in two hashes that the const paint path
 * fills.
 */
#include "features/client_sheet/presentation/zelmo_grid_delegate.h"

#include "core/utils/phone/phone.h"
#include "features/client_sheet/domain/zelmo_row_colors.h"
#include "features/client_sheet/presentation/zelmo_grid_display.h"
#include "features/client_sheet/presentation/zelmo_grid_model.h"
#include "shared/widgets/app_colors.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace zelmo {

namespace {

// Caps each of the two text caches. A full cache is emptied whole, so the cells on screen are
// measured or formatted again when next painted.
constexpr int kElidedCacheLimit = 8192;

bool isDark(const QStyleOptionViewItem& option) { return option.palette.color(QPalette::Base).lightness() < 128; }

// A hairline: one sharp pixel at 60 % of the theme's line colour.
QPen gridPen(const QPalette& palette) { return QPen(AppColors::withOpacity(palette.color(QPalette::Mid), 0.6), 0); }

}  // namespace

// Keeps a reference to the model, not a copy, so the model must outlive the delegate.
ZelmoGridDelegate::ZelmoGridDelegate(const ZelmoGridModel& model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model) {}

// In a cell at the origin, 38 high, the box starts at x = (40 - 18) / 2 = 11 and y = 18 - 8 = 10,
// leaving 10 pixels above and below.
QRect ZelmoGridDelegate::tickRect(const QRect& cell) {
    return QRect(cell.left() + (kTickWidth - 18) / 2, cell.center().y() - 8, 18, 18);
}

// QRect::center() rounds down for an even height, so the + 1 evens the margins: in a 38-pixel cell
// the button covers y 3 to 34, with 3 pixels free above and below.
QRect ZelmoGridDelegate::openRect(const QRect& cell) {
    return QRect(cell.left() + kTickWidth + 4, cell.center().y() - kOpenButton / 2 + 1, kOpenButton, kOpenButton);
}

QRect ZelmoGridDelegate::removeSpacerRect(const QRect& cell) {
    return QRect(cell.center().x() - 11, cell.center().y() - 10, 22, 22);
}

// Leaves the base class out, so no style-drawn selection or focus frame appears. Layers go from
// back to front: row colour, cell content, grid lines. The lines come last because a highlight
// fills the whole cell and would cover them. The painter is shared between cells, hence restore()
// on both ways out.
void ZelmoGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int row = index.row();
    const ZelmoRow& record = m_model.rowAt(row);
    painter->save();
    if (record.isSpacer) {
        paintSpacer(*painter, option, index.column());
        painter->restore();
        return;
    }
    const QColor rowColor = m_model.isSelected(row) ? AppColors::withOpacity(AppColors::brand(), 0.10)
                                                    : ZelmoRowColors::forBrightness(record.rowColor, isDark(option));
    if (rowColor.alpha() > 0) {
        painter->fillRect(option.rect, rowColor);
    }
    if (index.column() == 0) {
        paintLead(*painter, option.rect, row);
    } else {
        paintCell(*painter, option, row, index.column());
    }
    painter->setPen(gridPen(option.palette));
    const QRect& cell = option.rect;
    painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    if (index.column() > 0) {
        painter->drawLine(cell.topRight(), cell.bottomRight());
    }
    painter->restore();
}

void ZelmoGridDelegate::paintSpacer(QPainter& painter, const QStyleOptionViewItem& option, int column) const {
    const QRect& cell = option.rect;
    painter.fillRect(cell, option.palette.color(QPalette::AlternateBase));
    if (column == 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        const QRect button = removeSpacerRect(cell);
        painter.setPen(QPen(AppColors::muted(), 1.5, Qt::SolidLine, Qt::RoundCap));
        const QRectF cross = QRectF(button).adjusted(7, 7, -7, -7);
        painter.drawLine(cross.topLeft(), cross.bottomRight());
        painter.drawLine(cross.topRight(), cross.bottomLeft());
        return;
    }
    // Each data column draws its own piece of one line across the band. right() is the last pixel
    // inside the cell, so + 1 makes a piece meet the next. Only the outer ends are inset, and a
    // lone data column gets both insets.
    const bool first = column == 1;
    const bool last = column == m_model.columnCount() - 1;
    const qreal y = cell.center().y() + 0.5;
    painter.setPen(QPen(option.palette.color(QPalette::Mid), 1));
    painter.drawLine(QPointF(cell.left() + (first ? kPaddingX : 0), y), QPointF(cell.right() + 1 - (last ? kPaddingX : 0), y));
}

void ZelmoGridDelegate::paintLead(QPainter& painter, const QRect& cell, int row) const {
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tick = QRectF(tickRect(cell)).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_model.isSelected(row)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::brand());
        painter.drawRoundedRect(tick, 3, 3);
        painter.setPen(QPen(AppColors::onColor(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF({tick.topLeft() + QPointF(4, 9), tick.topLeft() + QPointF(7.5, 12.5),
                                        tick.topLeft() + QPointF(13.5, 5.5)}));
    } else {
        painter.setPen(QPen(AppColors::muted(), 1.2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(tick, 3, 3);
    }
    // The open button: a box with an arrow leaving it at the top right.
    const QRectF icon = QRectF(openRect(cell)).adjusted(9, 9, -9, -9);
    painter.setPen(QPen(AppColors::muted(), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF({QPointF(icon.center().x(), icon.top()), icon.topLeft(), icon.bottomLeft(),
                                    icon.bottomRight(), QPointF(icon.right(), icon.center().y())}));
    painter.drawLine(QPointF(icon.center().x() + 1, icon.center().y() - 1), QPointF(icon.right() + 1, icon.top() - 1));
    painter.drawPolyline(QPolygonF({QPointF(icon.right() - 3, icon.top() - 1), QPointF(icon.right() + 1, icon.top() - 1),
                                    QPointF(icon.right() + 1, icon.top() + 3)}));
}

// Needs a data column (1 or more), since columnAt() gives null for the lead column and is used
// unchecked here. The highlight lies over the row colour or selection tint; then the first form
// that fits is drawn: undialable number, chip or plain text.
void ZelmoGridDelegate::paintCell(QPainter& painter, const QStyleOptionViewItem& option, int row, int column) const {
    const ZelmoRow& record = m_model.rowAt(row);
    const ZelmoColumn& definition = *m_model.columnAt(column);
    const auto highlight = record.cellHighlights.find(definition.key);
    if (highlight != record.cellHighlights.end()) {
        const QColor color = ZelmoRowColors::highlight(highlight->second);
        if (color.alpha() > 0) {
            painter.fillRect(option.rect, color);
        }
    }
    const QRect area = option.rect.adjusted(kPaddingX, 4, -kPaddingX, -4);
    const QString& text = m_model.text(row, column);
    const QFontMetrics& metrics = option.fontMetrics;
    painter.setFont(option.font);
    if (definition.type == ZelmoColumnType::phone && !text.trimmed().isEmpty() && !Phone::isDialable(text)) {
        // Stored before numbers were checked: shown as written and marked, with nothing to call it by.
        const QString mark = QStringLiteral("not a dialable number");
        const int markWidth = metrics.horizontalAdvance(mark) + 8;
        // The mark has first claim on the width: with 200 pixels and a markWidth of 138 the number
        // gets 62. In an area of 100 the number gets 0 and the mark itself is shortened to 100.
        const QRect written(area.left(), area.top(), std::max(0, area.width() - markWidth), area.height());
        painter.setPen(option.palette.color(QPalette::Text));
        painter.drawText(written, Qt::AlignLeft | Qt::AlignVCenter, elided(text, metrics, written.width()));
        painter.setPen(AppColors::danger());
        painter.drawText(area, Qt::AlignRight | Qt::AlignVCenter, elided(mark, metrics, area.width() - written.width()));
        return;
    }
    if (showsChip(row, column)) {
        // Only the chip's rounded shape needs smoothing; text and grid lines are sharp either way.
        painter.setRenderHint(QPainter::Antialiasing);
        const QString number = text.trimmed().isEmpty() ? QString::fromLatin1(ZelmoGridDisplay::kBlank) : formatted(text);
        const QString shown = elided(number, metrics, area.width() - 16);
        // The chip hugs its text with 8 pixels at each end, up to the area's width: text 90 wide
        // in an area of 144 gives a chip of 106. The radius of 12 is half the height, which rounds
        // the ends fully.
        const QRectF chip(area.left(), area.center().y() - 11.5, std::min(area.width(), metrics.horizontalAdvance(shown) + 16), 24);
        painter.setPen(Qt::NoPen);
        const QColor accent = option.palette.color(QPalette::Highlight);
        painter.setBrush(AppColors::withOpacity(accent, 0.14));
        painter.drawRoundedRect(chip, 12, 12);
        painter.setPen(accent);
        painter.drawText(chip, Qt::AlignCenter, shown);
        return;
    }
    // The model stores "--" for other blank cells but leaves a phone cell without a number empty,
    // so phone cells that get this far are told by type.
    const bool blank = definition.type == ZelmoColumnType::phone || text == QLatin1String(ZelmoGridDisplay::kBlank);
    painter.setPen(blank ? AppColors::muted() : option.palette.color(QPalette::Text));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     blank ? QString::fromLatin1(ZelmoGridDisplay::kBlank) : elided(text, metrics, area.width()));
}

// Painting and clicking both ask here. An undialable number gets no chip, so a click on it emits
// cellClicked as for other cells.
bool ZelmoGridDelegate::showsChip(int row, int column) const {
    const ZelmoColumn* definition = m_model.columnAt(column);
    return definition && definition->type == ZelmoColumnType::phone && !m_model.text(row, column).isEmpty() &&
           Phone::isDialable(m_model.text(row, column));
}

// The key is width, font height and text, such as "120|16|Paid", so a resized column measures
// afresh. The reference points into the hash and may die at the next insertion or clear: use or
// copy it before calling again.
const QString& ZelmoGridDelegate::elided(const QString& text, const QFontMetrics& metrics, int width) const {
    const QString key = QString::number(width) + QLatin1Char('|') + QString::number(metrics.height()) + QLatin1Char('|') + text;
    auto found = m_elided.constFind(key);
    if (found == m_elided.constEnd()) {
        if (m_elided.size() >= kElidedCacheLimit) {
            m_elided.clear();
        }
        found = m_elided.insert(key, metrics.elidedText(text, Qt::ElideRight, width));
    }
    return *found;
}

const QString& ZelmoGridDelegate::formatted(const QString& number) const {
    auto found = m_formatted.constFind(number);
    if (found == m_formatted.constEnd()) {
        if (m_formatted.size() >= kElidedCacheLimit) {
            m_formatted.clear();
        }
        found = m_formatted.insert(number, Phone::format(number));
    }
    return *found;
}

QString ZelmoGridDelegate::toolTipAt(int row, const QRect& cell, const QPoint& at) const {
    if (m_model.rowAt(row).isSpacer) {
        return removeSpacerRect(cell).contains(at) ? QStringLiteral("Remove spacer") : QString();
    }
    return openRect(cell).contains(at) ? QStringLiteral("Open row") : QString();
}

bool ZelmoGridDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !index.isValid() || index.column() != 0) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    const QString tip = toolTipAt(index.row(), option.rect, event->pos());
    // Hiding takes away a tip left from a button once the pointer rests on another part of the
    // cell.
    if (tip.isEmpty()) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(event->globalPos(), tip, view->viewport());
    }
    return true;
}

bool ZelmoGridDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease || !index.isValid()) {
        return false;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    const int row = index.row();
    const int column = index.column();
    const bool spacer = m_model.rowAt(row).isSpacer;
    if (mouse->button() == Qt::RightButton) {
        // The test for column > 0 has to come before columnAt(), which gives null for the lead
        // column. A right click counts as handled even where it offers nothing.
        if (!spacer && column > 0 && m_model.columnAt(column)->type != ZelmoColumnType::phone) {
            emit cellContextRequested(row, column, mouse->globalPosition().toPoint());
        }
        return true;
    }
    if (mouse->button() != Qt::LeftButton) {
        return false;
    }
    if (spacer) {
        if (column == 0 && removeSpacerRect(option.rect).contains(at)) {
            emit removeSpacerClicked(row);
        }
    } else if (column == 0) {
        // The tick box reacts 8 pixels beyond its edge, x 3 to 36 in a cell at the origin, still
        // clear of the open button at 44.
        if (tickRect(option.rect).adjusted(-8, -8, 8, 8).contains(at)) {
            emit tickClicked(row);
        } else if (openRect(option.rect).contains(at)) {
            emit openClicked(row);
        }
    } else if (showsChip(row, column)) {
        // The whole cell reacts, not only the painted chip.
        emit numberClicked(row, column, mouse->globalPosition().toPoint());
    } else {
        emit cellClicked(row, column);
    }
    return true;
}

}  // namespace zelmo
