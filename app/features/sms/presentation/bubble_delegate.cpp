/*
 * Draws each message as a bubble with a line of details below it (time, status, segments, Retry,
 * delete) and, for a failed one, its error text. It also handles clicks, tooltips and a selectable
 * label laid over the body. Painting, hit testing and label placement all take their rectangles
 * from layout(), so what is drawn is what reacts. Text sizes come from measure(), which remembers
 * them per message. sizeHint() adds up the row height by itself, so a change to the vertical
 * spacing in layout() must be made there too.
 */
#include "features/sms/presentation/bubble_delegate.h"

#include "core/theme/icon_size.h"

#include "core/theme/theme_colors.h"
#include "core/utils/formatters/fmt.h"
#include "features/sms/domain/sms_message.h"
#include "features/sms/presentation/message_list_model.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolTip>

#include <cmath>

namespace zelmo {
namespace {

constexpr int kPadX = 12;
constexpr int kPadY = 8;
constexpr int kGap = 6;      // above and below each message
constexpr int kMetaGap = 4;  // between the bubble and its line
// Width of the delete button, and the least height of the line it stands on.
constexpr int kRemove = 18;
constexpr int kSpacing = 6;

const QString kRetry = QStringLiteral("Retry");

// Lays `text` out as plain text in lines of at most `width`, breaking long words where they must.
// Returns the size it takes; draws it at `at` when a painter is given.
QSize layoutText(const QString& text, const QFont& font, int width, QPainter* painter = nullptr, QPoint at = {}) {
    QTextLayout layout(text, font);
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrap);
    // Qt's layout cache is turned on only for a layout that is going to be drawn, not for one that
    // is merely measured.
    layout.setCacheEnabled(painter != nullptr);
    qreal height = 0;
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    if (painter) {
        layout.draw(painter, at);
    }
    const QFontMetrics metrics(font);
    // Fractions are rounded up so that no glyph edge is cut off, and the height is at least one
    // line of the font, so an empty body still gets a bubble.
    return {int(std::ceil(widest)), std::max(int(std::ceil(height)), metrics.height())};
}

// The widest a line of body text may be: the bubble's limit less the padding on both sides, so a
// 300 pixel bubble leaves 276. The floor of 40 keeps the wrapping width positive in a very narrow
// list.
int textWidthFor(int rowWidth) {
    const int bubble = std::min(BubbleDelegate::kMaxBubbleWidth, rowWidth - 2 * BubbleDelegate::kMargin - 48);
    return std::max(bubble - 2 * kPadX, 40);
}

// The width messages are laid out for: the list's, whichever row asks. Item rectangles passed to
// sizeHint and paint differ, and measuring at each would lay every message out again and again.
int rowWidthOf(const QStyleOptionViewItem& option) {
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) {
        return view->viewport()->width();
    }
    // Without a view to ask, the item's own rectangle has to do.
    return option.rect.width();
}


// Traces the outline clockwise from the top left. Three corners are rounded by 12 and the bottom
// one on the sender's side by 3: right for outbound, left for inbound. Each curve uses the box's
// corner as its control point.
QPainterPath bubblePath(const QRectF& box, bool outbound) {
    constexpr qreal r = 12;
    constexpr qreal tight = 3;
    const qreal bottomRight = outbound ? tight : r;
    const qreal bottomLeft = outbound ? r : tight;
    QPainterPath path;
    path.moveTo(box.left() + r, box.top());
    path.lineTo(box.right() - r, box.top());
    path.quadTo(box.right(), box.top(), box.right(), box.top() + r);
    path.lineTo(box.right(), box.bottom() - bottomRight);
    path.quadTo(box.right(), box.bottom(), box.right() - bottomRight, box.bottom());
    path.lineTo(box.left() + bottomLeft, box.bottom());
    path.quadTo(box.left(), box.bottom(), box.left(), box.bottom() - bottomLeft);
    path.lineTo(box.left(), box.top() + r);
    path.quadTo(box.left(), box.top(), box.left() + r, box.top());
    path.closeSubpath();
    return path;
}

}  // namespace

// The time sent, or the time created for a message that has not gone out yet. layout() measures
// this same string and paint() draws it, so the parts after it on the line depend on both using
// this method.
QString BubbleDelegate::stamp(const SmsMessage& message) {
    const QDateTime at = message.sentAt.value_or(message.createdAt);
    return Fmt::date(at) + QLatin1Char(' ') + Fmt::time(at);
}

BubbleDelegate::BubbleDelegate(const MessageListModel& model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model) {}

// Returns the remembered sizes of a message and lays its text out again only when the width, the
// body or the visible error has changed. The error counts only while the status is failed, so a
// message that turns failed is measured anew. The reference points into m_sizes: read it before
// measuring another message.
const BubbleDelegate::Measured& BubbleDelegate::measure(const SmsMessage& message, int rowWidth) const {
    Measured& measured = m_sizes[message.id];
    const QString error = message.status.isFailed() ? message.errorMessage.value_or(QString()) : QString();
    const int width = textWidthFor(rowWidth);
    if (measured.width != width || measured.body != message.body || measured.error != error) {
        ++m_layoutsMade;
        measured.body = message.body;
        measured.error = error;
        measured.width = width;
        measured.text = layoutText(message.body, Typography::body(), width);
        // The error has no padding of its own, so it may run as wide as the widest bubble: the
        // text width plus both paddings.
        measured.errorText = error.isEmpty() ? QSize() : layoutText(error, Typography::caption(), width + 2 * kPadX);
    }
    return measured;
}

// Places every part of one row. The row must be as wide as rowWidthOf() says, or measure() would
// see a new width and lay the text out again.
BubbleDelegate::Geometry BubbleDelegate::layout(const QRect& row, const SmsMessage& message) const {
    const Measured& size = measure(message, row.width());
    const bool outbound = !message.isInbound();
    Geometry g;
    const int bubbleWidth = size.text.width() + 2 * kPadX;
    // QRect::right() is the last pixel inside, hence the + 1. In a row covering pixels 0 to 399, a
    // bubble 124 wide starts at 276 - kMargin and ends at 399 - kMargin.
    const int left = outbound ? row.right() - kMargin - bubbleWidth + 1 : row.left() + kMargin;
    g.bubble = QRect(left, row.top() + kGap, bubbleWidth, size.text.height() + 2 * kPadY);
    g.text = g.bubble.adjusted(kPadX, kPadY, -kPadX, -kPadY);

    const QFontMetrics caption(Typography::caption());
    const int lineHeight = std::max(caption.height(), kRemove);
    const int top = g.bubble.bottom() + 1 + kMetaGap;
    // The parts of the line from left to right, then moved to the sender's side.
    int x = 0;
    // Hands out the next rectangle on the line and moves x past it and the spacing: after a time
    // 80 wide, the next part starts at 86.
    const auto place = [&](int width) {
        const QRect part(x, top, width, lineHeight);
        x += width + kSpacing;
        return part;
    };
    place(caption.horizontalAdvance(BubbleDelegate::stamp(message)));  // the time leads the line
    if (outbound) {
        g.status = place(IconSize::tiny);
        if (message.segments > 1) {
            g.segments = place(caption.horizontalAdvance(QString::number(message.segments) + QStringLiteral(" seg")));
        }
    }
    if (message.status.isFailed()) {
        QFont link = Typography::caption();
        link.setBold(true);
        g.retry = place(QFontMetrics(link).horizontalAdvance(kRetry));
    }
    g.remove = place(kRemove);
    // Takes off the spacing added after the last part. A time of 80 and the delete button of 18
    // leave x at 110, so the line is 104 wide.
    const int width = x - kSpacing;
    const int shift = outbound ? g.bubble.right() + 1 - width : g.bubble.left();
    // Parts that were not placed stay null, which paint() and the hit tests read as absent.
    for (QRect* part : {&g.status, &g.segments, &g.retry, &g.remove}) {
        if (!part->isNull()) {
            part->translate(shift, 0);
        }
    }
    g.meta = QRect(shift, top, width, lineHeight);
    if (!size.errorText.isEmpty()) {
        const int errorLeft = outbound ? g.bubble.right() + 1 - size.errorText.width() : g.bubble.left();
        g.error = QRect(errorLeft, g.meta.bottom() + 3, size.errorText.width(), size.errorText.height());
    }
    return g;
}

QSize BubbleDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const SmsMessage& message = m_model.message(index.row());
    const int width = rowWidthOf(option);
    const Measured& size = measure(message, width);
    const QFontMetrics caption(Typography::caption());
    // Adds up the same stack that layout() places. With 20 of text and a caption no higher than 18
    // this gives 6 + 20 + 16 + 4 + 18 + 6 = 70; an error 15 high makes it 88.
    int height = kGap + size.text.height() + 2 * kPadY + kMetaGap + std::max(caption.height(), kRemove) + kGap;
    if (!size.errorText.isEmpty()) {
        height += 3 + size.errorText.height();
    }
    return {width, height};
}

void BubbleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const SmsMessage& message = m_model.message(index.row());
    // Keeps the item's position but takes the list's width, so layout() finds the sizes that
    // sizeHint() already measured.
    const QRect row(option.rect.topLeft(), QSize(rowWidthOf(option), option.rect.height()));
    const Geometry g = layout(row, message);
    const bool outbound = !message.isInbound();
    const bool failed = message.status.isFailed();
    // Light text means a dark theme. (The list's transparent background leaves no window colour to ask.)
    const bool dark = option.palette.text().color().lightness() > 128;
    const QColor text = option.palette.text().color();
    const QColor muted = dark ? ThemeColors::of(ColorRole::Muted, true) : AppColors::muted();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    QColor fill;
    QColor border = dark ? AppColors::withOpacity(text, 0.15) : ThemeColors::of(ColorRole::Line, false);
    // Failure is tested before direction, so a failed outbound message gets the danger tint and
    // not the brand one.
    if (failed) {
        fill = AppColors::withOpacity(AppColors::danger(), dark ? 0.22 : 0.10);
        border = AppColors::withOpacity(AppColors::danger(), 0.35);
    } else if (outbound) {
        fill = AppColors::withOpacity(AppColors::brand(), dark ? 0.28 : 0.10);
    } else {
        fill = dark ? AppColors::withOpacity(text, 0.07) : ThemeColors::of(ColorRole::Background, false);
    }
    painter->setPen(QPen(border, 1));
    painter->setBrush(fill);
    // A pen one pixel wide is centred on the path. Moving the path in by half a pixel makes the
    // border cover whole pixels and keeps it inside the bubble's rectangle.
    painter->drawPath(bubblePath(QRectF(g.bubble).adjusted(0.5, 0.5, -0.5, -0.5), outbound));

    painter->setPen(text);
    // Wraps at the width measure() used, not at the narrower g.text, so the lines break where they
    // were measured.
    layoutText(message.body, Typography::body(), textWidthFor(row.width()), painter, g.text.topLeft());

    painter->setFont(Typography::caption());
    painter->setPen(muted);
    const QRect timeRect(g.meta.left(), g.meta.top(),
                         QFontMetrics(Typography::caption()).horizontalAdvance(BubbleDelegate::stamp(message)), g.meta.height());
    painter->drawText(timeRect, Qt::AlignLeft | Qt::AlignVCenter, BubbleDelegate::stamp(message));
    if (!g.status.isNull()) {
        const QRect icon(g.status.left(), g.status.center().y() - IconSize::tiny / 2 + 1, IconSize::tiny, IconSize::tiny);
        MaterialIcons::icon(message.status.icon(), message.status.color()).paint(painter, icon);
    }
    if (!g.segments.isNull()) {
        painter->drawText(g.segments, Qt::AlignLeft | Qt::AlignVCenter,
                          QString::number(message.segments) + QStringLiteral(" seg"));
    }
    if (!g.retry.isNull()) {
        QFont link = Typography::caption();
        link.setBold(true);
        // The hover state belongs to the whole row, so the link is underlined wherever the pointer
        // is over the message.
        link.setUnderline(option.state & QStyle::State_MouseOver);
        painter->setFont(link);
        painter->setPen(AppColors::danger());
        painter->drawText(g.retry, Qt::AlignLeft | Qt::AlignVCenter, kRetry);
    }
    MaterialIcons::icon(u"delete", muted).paint(painter, g.remove.adjusted(2, 2, -2, -2));
    if (!g.error.isNull()) {
        painter->setPen(AppColors::danger());
        // One pixel more than the measured width, so that each measured line still fits and the
        // error does not wrap into more lines than the row has room for.
        layoutText(message.errorMessage.value_or(QString()), Typography::caption(), g.error.width() + 1, painter,
                   g.error.topLeft());
    }
    painter->restore();
}

// Handles the left button only. A press on the body text asks for the selectable label through
// bodyPressed; Retry and delete wait for the release and go by where it happens. Returning true
// marks the event as handled, and anything else is left to the view.
bool BubbleDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) {
    if (!index.isValid() ||
        (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseButtonPress)) {
        return false;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) {
        return false;
    }
    const SmsMessage& message = m_model.message(index.row());
    const Geometry g = layout(QRect(option.rect.topLeft(), QSize(rowWidthOf(option), option.rect.height())), message);
    const QPoint at = mouse->position().toPoint();
    if (event->type() == QEvent::MouseButtonPress) {
        if (g.text.contains(at)) {
            emit bodyPressed(index);
            return true;
        }
        return false;
    }
    if (!g.retry.isNull() && g.retry.contains(at)) {
        emit retryRequested(message.id);
        return true;
    }
    if (g.remove.contains(at)) {
        emit deleteRequested(message.id);
        return true;
    }
    return false;
}

// Shows a tip over the delete button or the status icon and hides it elsewhere. The rectangle
// passed along makes Qt drop the tip once the pointer leaves that part.
bool BubbleDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                               const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip && index.isValid()) {
        const SmsMessage& message = m_model.message(index.row());
        const Geometry g =
            layout(QRect(option.rect.topLeft(), QSize(rowWidthOf(option), option.rect.height())), message);
        if (g.remove.contains(event->pos())) {
            QToolTip::showText(event->globalPos(), QStringLiteral("Delete message"), view, g.remove);
            return true;
        }
        if (!g.status.isNull() && g.status.contains(event->pos())) {
            QToolTip::showText(event->globalPos(), message.status.label(), view, g.status);
            return true;
        }
    }
    QToolTip::hideText();
    return true;
}

// The "editor" is a read-only label whose text can be selected with the mouse or the keyboard. Its
// background is transparent so that the painted bubble shows through, and its font, alignment and
// zero margins follow the painted body so the text sits in the same place.
QWidget* BubbleDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
    auto* label = new PlainLabel(QString(), parent);
    label->setFont(Typography::body());
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setContentsMargins(0, 0, 0, 0);
    label->setAutoFillBackground(false);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    return label;
}

void BubbleDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // The cast holds because createEditor() makes nothing but a PlainLabel.
    static_cast<PlainLabel*>(editor)->setText(m_model.message(index.row()).body);
}

void BubbleDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    const QRect row(option.rect.topLeft(), QSize(rowWidthOf(option), option.rect.height()));
    // Puts the label over the body text, with two extra pixels on the right as slack for the
    // label's own word wrapping.
    editor->setGeometry(layout(row, m_model.message(index.row())).text.adjusted(0, 0, 2, 0));
}

}  // namespace zelmo
