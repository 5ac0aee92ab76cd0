/*
 * Paints table cells straight from the DataTableModel and turns mouse and tooltip events over them
 * into signals and tips. Buttons are drawn and hit-tested through the same rectangle functions
 * (contentRect, callButtonRect, actionRect), so a change of geometry belongs there. paint picks a
 * painter by the column's kind, and editorEvent sends mouse events to phoneEvent or actionsEvent
 * the same way. The model is held by reference and has to outlive the delegate.
 */
#include "shared/widgets/data_table_delegate.h"

#include "core/utils/phone/phone.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/data_table_model.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/pill_painter.h"
#include "shared/widgets/typography.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>

namespace zelmo {
namespace {

constexpr int kCallIcon = 18;
constexpr int kActionIcon = 18;
constexpr int kTextIcon = 16;

// Guards the casts to QMouseEvent in phoneEvent and actionsEvent, since a view also sends key
// events to editorEvent.
bool isMouseEvent(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick ||
           type == QEvent::MouseMove;
}

void setViewCursor(const QStyleOptionViewItem& option, bool pointing) {
    if (auto* view = qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget))) {
        view->viewport()->setCursor(pointing ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
}

QColor mutedText(const QPalette& palette) { return palette.color(QPalette::PlaceholderText); }

}  // namespace

DataTableDelegate::DataTableDelegate(const DataTableModel& model, QObject* parent)
    : QStyledItemDelegate(parent),
      m_model(model),
      m_callIcon(MaterialIcons::icon(u"phone", AppColors::success())),
      m_blockedIcon(MaterialIcons::icon(u"phone", AppColors::inactive())) {}

QSize DataTableDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    return {m_model.columns()[index.column()].width, kRowHeight};
}

// The outer sides of the first and last column get the edge margin, the inner sides the cell
// padding; a lone column gets the edge margin on both.
QRect DataTableDelegate::contentRect(const QRect& cell, const QModelIndex& index) const {
    const int left = index.column() == 0 ? kEdgeMargin : kCellPadding;
    const int right = index.column() == m_model.columnCount() - 1 ? kEdgeMargin : kCellPadding;
    return cell.adjusted(left, 0, -right, 0);
}

QRect DataTableDelegate::callButtonRect(const QRect& cell, const QModelIndex& index) const {
    const QRect content = contentRect(cell, index);
    // QRect::right() is the last pixel inside, so 1 is added: content from 100 with a width of 140
    // ends at 239, and the button starts at 240 - kCallButton, flush with the edge.
    return {content.right() + 1 - kCallButton, content.center().y() - kCallButton / 2, kCallButton, kCallButton};
}

QRect DataTableDelegate::actionRect(const QRect& cell, const QModelIndex& index, int action) const {
    const QRect content = contentRect(cell, index);
    const int count = int(m_model.cell(index).actions.size());
    // A row of n buttons has n - 1 gaps, and qMax keeps an empty cell at 0. The total places the
    // buttons as one block for right and centre alignment; left alignment needs no shift.
    const int total = count * kActionButton + qMax(0, count - 1) * kActionGap;
    const Qt::Alignment alignment = m_model.columns()[index.column()].alignment;
    int left = content.left();
    if (alignment & Qt::AlignRight) {
        left = content.right() + 1 - total;
    } else if (alignment & Qt::AlignHCenter) {
        left = content.center().x() - total / 2;
    }
    return {left + action * (kActionButton + kActionGap), content.center().y() - kActionButton / 2, kActionButton,
            kActionButton};
}

bool DataTableDelegate::hasCallAction(const QModelIndex& index) const {
    return m_model.columns()[index.column()].callAction;
}

// Blocked numbers and those that cannot be dialled are shown but not called. paintPhone and
// phoneEvent both ask this, so the grey icon and the button that does not call agree.
bool DataTableDelegate::isCallable(const DataCell& cell) const {
    return !cell.blocked && Phone::isDialable(cell.text);
}

void DataTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    paintBackground(*painter, option);
    const DataCell& cell = m_model.cell(index);
    const DataColumn& column = m_model.columns()[index.column()];
    const QRect area = contentRect(option.rect, index);
    switch (column.kind) {
    case CellKind::text:
        paintText(*painter, option, area, cell, column.alignment);
        break;
    case CellKind::twoLine:
        paintTwoLines(*painter, option, area, cell, column.alignment);
        break;
    case CellKind::pill:
        if (!cell.text.isEmpty()) {
            PillPainter(cell.text, cell.color, cell.icon, column.compact).paint(*painter, area, column.alignment);
        }
        break;
    case CellKind::phone:
        paintPhone(*painter, option, area, index);
        break;
    case CellKind::actions:
        paintActions(*painter, option, index);
        break;
    }
}

// Selection wins over hover, so a selected row does not change under the pointer. The line along
// the bottom pixel is drawn last to stay visible over the tint; it separates the rows, as
// DataTable switches the view's grid off.
void DataTableDelegate::paintBackground(QPainter& painter, const QStyleOptionViewItem& option) const {
    const QPalette& palette = option.palette;
    if (option.state & QStyle::State_Selected) {
        painter.fillRect(option.rect, AppColors::withOpacity(palette.color(QPalette::Highlight), 0.12));
    } else if (option.state & QStyle::State_MouseOver) {
        painter.fillRect(option.rect, AppColors::withOpacity(palette.color(QPalette::Text), 0.04));
    }
    painter.fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), palette.color(QPalette::Mid));
}

// Has to match the room paintText leaves for the icon, 16 + 6 = 22 pixels, or tooltips would judge
// by the wrong width: an area of 150 leaves 128 for the text.
QRect DataTableDelegate::textRect(const QRect& cell, const QModelIndex& index) const {
    QRect area = contentRect(cell, index);
    if (m_model.columns()[index.column()].kind == CellKind::text && !m_model.cell(index).icon.isNull()) {
        area.setLeft(area.left() + kTextIcon + 6);
    }
    return area;
}

// Returns the full text when a line is wider than the room for it, and an empty string when
// everything fits. Two lines are measured in the fonts paintTwoLines uses, semi-bold and caption,
// and a cut in either one returns both.
QString DataTableDelegate::cutText(const QStyleOptionViewItem& option, const DataCell& cell, int width, bool twoLine) const {
    QFont main = option.font;
    if (twoLine) {
        main.setWeight(QFont::DemiBold);
    }
    const bool cut = QFontMetrics(main).horizontalAdvance(cell.text) > width ||
                     (twoLine && QFontMetrics(Typography::caption()).horizontalAdvance(cell.secondary) > width);
    if (!cut) {
        return {};
    }
    return twoLine && !cell.secondary.isEmpty() ? cell.text + u'\n' + cell.secondary : cell.text;
}

void DataTableDelegate::paintText(QPainter& painter, const QStyleOptionViewItem& option, const QRect& area,
                                  const DataCell& cell, Qt::Alignment alignment) const {
    QRect textArea = area;
    if (!cell.icon.isNull()) {
        cell.icon.paint(&painter, QRect(area.left(), area.center().y() - kTextIcon / 2 + 1, kTextIcon, kTextIcon));
        textArea.setLeft(area.left() + kTextIcon + 6);
    }
    painter.setFont(option.font);
    painter.setPen(cell.color.isValid() ? AppColors::asText(cell.color) : option.palette.color(QPalette::Text));
    painter.drawText(textArea, int(alignment | Qt::AlignVCenter),
                     option.fontMetrics.elidedText(cell.text, Qt::ElideRight, textArea.width()));
}

void DataTableDelegate::paintTwoLines(QPainter& painter, const QStyleOptionViewItem& option, const QRect& area,
                                      const DataCell& cell, Qt::Alignment alignment) const {
    QFont strong = option.font;
    strong.setWeight(QFont::DemiBold);
    const QFontMetrics strongMetrics(strong);
    const QFont small = Typography::caption();
    const QFontMetrics smallMetrics(small);
    // The two lines are centred as one block. With line heights of 18 and 14 it is 18 + 2 + 14 =
    // 34 high; the first line's bottom() is its top + 17, so + 3 starts the second at top + 20 and
    // leaves the gap of 2. Without a second line the first is centred alone.
    const int height = strongMetrics.height() + (cell.secondary.isEmpty() ? 0 : 2 + smallMetrics.height());
    const QRect first(area.left(), area.center().y() - height / 2 + 1, area.width(), strongMetrics.height());
    painter.setFont(strong);
    painter.setPen(cell.color.isValid() ? AppColors::asText(cell.color) : option.palette.color(QPalette::Text));
    painter.drawText(first, int(alignment | Qt::AlignVCenter), strongMetrics.elidedText(cell.text, Qt::ElideRight, area.width()));
    if (!cell.secondary.isEmpty()) {
        const QRect second(area.left(), first.bottom() + 3, area.width(), smallMetrics.height());
        painter.setFont(small);
        painter.setPen(mutedText(option.palette));
        painter.drawText(second, int(alignment | Qt::AlignVCenter),
                         smallMetrics.elidedText(cell.secondary, Qt::ElideRight, area.width()));
    }
}

// An empty number shows as grey dashes without a button, one that cannot be dialled goes to
// paintUndialable, a blocked one is grey and struck through, and the rest are plain.
void DataTableDelegate::paintPhone(QPainter& painter, const QStyleOptionViewItem& option, const QRect& area,
                                   const QModelIndex& index) const {
    const DataCell& cell = m_model.cell(index);
    const QString formatted = Phone::format(cell.text);
    if (!formatted.isEmpty() && !Phone::isDialable(cell.text)) {
        paintUndialable(painter, option, area, formatted);
        return;
    }
    QRect textArea = area;
    if (!formatted.isEmpty() && hasCallAction(index)) {
        // Undialable numbers have left already, so the grey icon here means a blocked one.
        // callButtonRect takes the whole cell, not the content area, because it applies the
        // margins itself.
        const QRect button = callButtonRect(option.rect, index);
        textArea.setRight(button.left() - 6);
        const QRect icon(button.center().x() - kCallIcon / 2 + 1, button.center().y() - kCallIcon / 2 + 1, kCallIcon, kCallIcon);
        (isCallable(cell) ? m_callIcon : m_blockedIcon).paint(&painter, icon);
    }
    QFont font = option.font;
    font.setStrikeOut(cell.blocked && !formatted.isEmpty());
    painter.setFont(font);
    painter.setPen(cell.blocked || formatted.isEmpty() ? mutedText(option.palette) : option.palette.color(QPalette::Text));
    const QString shown = formatted.isEmpty() ? QStringLiteral("--") : formatted;
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(font).elidedText(shown, Qt::ElideRight, textArea.width()));
}

void DataTableDelegate::paintActions(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QList<CellAction>& actions = m_model.cell(index).actions;
    for (int n = 0; n < actions.size(); ++n) {
        const QRect button = actionRect(option.rect, index, n);
        const QRect icon(button.center().x() - kActionIcon / 2 + 1, button.center().y() - kActionIcon / 2 + 1, kActionIcon,
                         kActionIcon);
        actions[n].icon.paint(&painter, icon, Qt::AlignCenter, actions[n].enabled ? QIcon::Normal : QIcon::Disabled);
    }
}

// Returns -1 in the gaps between buttons and beside them, so a click there is left to the row.
int DataTableDelegate::actionAt(const QStyleOptionViewItem& option, const QModelIndex& index, const QPoint& at) const {
    for (int n = 0; n < m_model.cell(index).actions.size(); ++n) {
        if (actionRect(option.rect, index, n).contains(at)) {
            return n;
        }
    }
    return -1;
}

bool DataTableDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip && index.isValid() &&
        m_model.columns()[index.column()].kind == CellKind::actions) {
        const int action = actionAt(option, index, event->pos());
        const QString tip = action < 0 ? QString() : m_model.cell(index).actions[action].toolTip;
        if (tip.isEmpty()) {
            QToolTip::hideText();
        } else {
            // Disabled buttons and those without an id show their tips too. Passing the button's
            // rectangle hides the tip once the pointer leaves that button, and the conversion from
            // plain text keeps angle brackets from being read as markup.
            QToolTip::showText(event->globalPos(), Qt::convertFromPlainText(tip), view,
                               actionRect(option.rect, index, action));
        }
        return true;
    }
    // An invalid index takes pill here, a kind the branch below ignores, so it goes on to the base
    // class without a cell being read.
    const CellKind kind = index.isValid() ? m_model.columns()[index.column()].kind : CellKind::pill;
    if (event->type() == QEvent::ToolTip && (kind == CellKind::text || kind == CellKind::twoLine) &&
        m_model.cell(index).toolTip.isEmpty()) {
        // A cut text shows whole where the pointer rests; one that fits needs no tip.
        const QRect area = textRect(option.rect, index);
        const DataCell& cell = m_model.cell(index);
        const QString whole = cutText(option, cell, area.width(), kind == CellKind::twoLine || !cell.secondary.isEmpty());
        if (whole.isEmpty()) {
            QToolTip::hideText();
        } else {
            // Normal white space lets a long text wrap in the tip; the default would keep it on
            // one line.
            QToolTip::showText(event->globalPos(), Qt::convertFromPlainText(whole, Qt::WhiteSpaceNormal), view, option.rect);
        }
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// Returning true tells the view that the event is used up; false lets it go on with its own
// handling, such as selecting the row.
bool DataTableDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
    if (!index.isValid() || !isMouseEvent(event->type())) {
        return false;
    }
    switch (m_model.columns()[index.column()].kind) {
    case CellKind::phone:
        return phoneEvent(event, option, index);
    case CellKind::actions:
        return actionsEvent(event, option, index);
    default:
        return false;
    }
}

bool DataTableDelegate::actionsEvent(QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const int action = actionAt(option, index, mouse->position().toPoint());
    const bool pressable = action >= 0 && m_model.cell(index).actions[action].enabled &&
                           !m_model.cell(index).actions[action].id.isEmpty();
    // Moves are answered before the button check, as a move event carries no button of its own.
    // Returning false leaves the rest of the move to the view.
    if (event->type() == QEvent::MouseMove) {
        setViewCursor(option, pressable);
        return false;
    }
    if (mouse->button() != Qt::LeftButton || action < 0) {
        return false;
    }
    // The press is taken too, so a click on a button (even one that does nothing) neither selects nor
    // activates the row.
    if (pressable && event->type() == QEvent::MouseButtonRelease) {
        emit actionClicked(index, m_model.cell(index).actions[action].id);
    }
    return true;
}

// A stored number that is no valid number: as written, then marked, and nothing to call or text it by.
void DataTableDelegate::paintUndialable(QPainter& painter, const QStyleOptionViewItem& option, const QRect& area,
                                        const QString& written) const {
    const QString markText = QStringLiteral("not a dialable number");
    const QFont small = Typography::caption();
    const QFontMetrics smallMetrics(small);
    const int markWidth = smallMetrics.horizontalAdvance(markText);
    const int gap = 6;
    // The mark has priority and the number gets what is left. In 200 pixels with a mark of 120 and
    // a gap of 6 the number has at most 74. In 100 pixels that would be -26, so it gets 0, the gap
    // is dropped and the mark is cut to fit the 100.
    const int textWidth = qMax(0, qMin(option.fontMetrics.horizontalAdvance(written), area.width() - markWidth - gap));
    painter.setFont(option.font);
    painter.setPen(option.palette.color(QPalette::Text));
    const QRect textArea(area.left(), area.top(), textWidth, area.height());
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, option.fontMetrics.elidedText(written, Qt::ElideRight, textWidth));
    painter.setFont(small);
    painter.setPen(AppColors::asText(AppColors::danger()));
    const QRect markArea(textArea.right() + 1 + (textWidth > 0 ? gap : 0), area.top(),
                         area.right() - textArea.right() - (textWidth > 0 ? gap : 0), area.height());
    painter.drawText(markArea, Qt::AlignLeft | Qt::AlignVCenter, smallMetrics.elidedText(markText, Qt::ElideRight, markArea.width()));
}

bool DataTableDelegate::phoneEvent(QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index) {
    const DataCell& cell = m_model.cell(index);
    if (Phone::format(cell.text).isEmpty() || !Phone::isDialable(cell.text)) {
        return false;
    }
    const auto type = event->type();
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    const bool onButton = hasCallAction(index) && callButtonRect(option.rect, index).contains(at);
    // The number's target is the whole content area apart from the button, including blank space
    // beside the text.
    const bool onNumber = contentRect(option.rect, index).contains(at) && !onButton;
    if (type == QEvent::MouseMove) {
        // The hand shows over a button that calls, or over the number where the column has no
        // button. Beside a button the number still answers a click, without the hand.
        setViewCursor(option, (onButton && isCallable(cell)) || (onNumber && !hasCallAction(index)));
        return false;
    }
    if (mouse->button() != Qt::LeftButton || !(onButton || onNumber)) {
        return false;
    }
    // The press is taken too, so a click on the action neither selects nor activates the row.
    if (type == QEvent::MouseButtonRelease) {
        if (onButton && isCallable(cell)) {
            emit callClicked(index);
        } else if (onNumber) {
            emit numberClicked(index, mouse->globalPosition().toPoint());
        }
    }
    // On the button the press is kept from the view as well; on the number only the release is, so
    // the press still reaches the row. A blocked number's button takes its clicks and does
    // nothing.
    return onButton || type == QEvent::MouseButtonRelease;
}

}  // namespace zelmo
