/*
 * Paints a conversation row in one of two styles, tile or compact. layout() computes all
 * rectangles from the row and the thread, and both paint() and helpEvent() use it, so the tool
 * tip's area matches the icon as drawn. Selection comes from the model, not from the view's own
 * selection state. Model and clock are held by reference and must outlive the delegate.
 */
#include "features/sms/presentation/thread_row_delegate.h"

#include "base/clock.h"
#include "core/theme/theme_colors.h"
#include "core/utils/formatters/fmt.h"
#include "core/utils/phone/phone.h"
#include "features/sms/presentation/thread_list_model.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/typography.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <array>

namespace zelmo {
namespace {

constexpr int kPadding = 12;
constexpr int kBlockedSize = 14;

// Used for measuring in layout() and for drawing in paint(); both must pass the same arguments or
// the title is cut at the wrong width.
QFont titleFont(bool unread, bool tile) {
    QFont font = Typography::strong();
    font.setWeight(unread ? QFont::ExtraBold : (tile ? QFont::Medium : QFont::DemiBold));
    if (tile) {
        font.setPointSizeF(font.pointSizeF() * 1.1);
    }
    return font;
}

// A missing preview and an empty one read the same.
QString previewOf(const SmsThread& thread) {
    const QString preview = thread.lastMessagePreview.value_or(QString());
    return preview.isEmpty() ? QStringLiteral("No messages yet") : preview;
}

// The preview on at most `lines` lines, the last one cut with an ellipsis.
void drawPreview(QPainter& painter, const QRect& area, const QString& text, int lines) {
    const QFontMetrics metrics(painter.font());
    // A line break in the message would otherwise start a line of its own and upset the line
    // count.
    const QString flat = QString(text).replace(u'\n', u' ');
    if (lines <= 1) {
        painter.drawText(area, Qt::AlignLeft | Qt::AlignTop, metrics.elidedText(flat, Qt::ElideRight, area.width()));
        return;
    }
    // The first line takes whole words; the rest goes on the second, cut.
    int fit = flat.size();
    // Steps back to the previous space until the text fits. If "Hello there friend" has room for
    // 12 characters, fit goes from 18 to 11, giving "Hello there" and then "friend". A first word
    // too long for the line has no space to step to and loses one character at a time, so fit
    // shrinks on each turn and the loop ends.
    while (fit > 0 && metrics.horizontalAdvance(flat.left(fit)) > area.width()) {
        const int space = flat.lastIndexOf(u' ', fit - 1);
        fit = space > 0 ? space : fit - 1;
    }
    const QString first = flat.left(fit);
    const QString rest = flat.mid(fit).trimmed();
    painter.drawText(QRect(area.left(), area.top(), area.width(), metrics.height()), Qt::AlignLeft, first);
    if (!rest.isEmpty()) {
        painter.drawText(QRect(area.left(), area.top() + metrics.height(), area.width(), metrics.height()),
                         Qt::AlignLeft, metrics.elidedText(rest, Qt::ElideRight, area.width()));
    }
}

}  // namespace

ThreadRowDelegate::ThreadRowDelegate(const ThreadListModel& model, Style style, const Clock& clock, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model), m_style(style), m_clock(clock) {}

QColor ThreadRowDelegate::avatarColor(const QString& name) {
    return ThemeColors::avatar(name, ThemeColors::Avatars::Conversations);
}

// The height is fixed per style; layout() centres its contents in whatever row it is given.
QSize ThreadRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), m_style == Style::tile ? kTileHeight : kCompactHeight};
}

// Works from both edges inwards: the avatar at the left, the time at the right, and the title and
// preview in what remains. The blocked and badge rectangles are set only when they apply, and
// paint() takes an empty one as nothing to draw.
ThreadRowDelegate::Geometry ThreadRowDelegate::layout(const QRect& row, const SmsThread& thread) const {
    Geometry g;
    const bool tile = m_style == Style::tile;
    const int avatar = tile ? 56 : 40;
    const QRect inner = row.adjusted(tile ? 16 : kPadding, 0, -(tile ? 16 : kPadding), 0);
    // QRect's centre rounds up the page for even heights, hence the 1. In a row from 0 that is 72
    // high the centre is 35, so a 40 pixel avatar starts at 35 - 20 + 1 = 16 and leaves 16 below.
    g.avatar = QRect(inner.left(), row.center().y() - avatar / 2 + 1, avatar, avatar);
    const QFontMetrics caption(Typography::caption());
    const int rightWidth = std::max(caption.horizontalAdvance(Fmt::relative(thread.lastMessageAt, m_clock)), 28);
    // right() is the last pixel inside the rectangle, so 1 is added to get past it. In a compact
    // row starting at 0 the avatar covers 12 to 51 and the text starts at 51 + 1 + 12 = 64.
    const int textLeft = g.avatar.right() + 1 + kPadding;
    const int textRight = inner.right() - rightWidth - kPadding;
    const QFontMetrics title(titleFont(thread.unreadCount > 0, tile));
    const QFontMetrics body(Typography::body());
    const int previewLines = tile ? 2 : 1;
    const int blockHeight = title.height() + 2 + body.height() * previewLines;
    const int top = row.center().y() - blockHeight / 2;
    const QString name = ThreadListModel::titleOf(thread);
    // An opted-out thread gives up 20 pixels of title room, 14 for the icon and 6 for the gap, so
    // a long name cannot push the icon into the time.
    const int titleRoom = textRight - textLeft - (thread.optedOut ? kBlockedSize + 6 : 0);
    // The title is only as wide as its name, which puts the icon right behind a short one. The
    // lower bound of 0 keeps a very narrow row from giving a negative width.
    g.title = QRect(textLeft, top, std::min(title.horizontalAdvance(name) + 1, std::max(titleRoom, 0)), title.height());
    if (thread.optedOut) {
        g.blocked = QRect(g.title.right() + 6, top + (title.height() - kBlockedSize) / 2, kBlockedSize, kBlockedSize);
    }
    g.preview =
        QRect(textLeft, top + title.height() + 2, std::max(textRight - textLeft, 0), body.height() * previewLines);
    g.time = QRect(inner.right() - rightWidth + 1, top, rightWidth, caption.height());
    if (thread.unreadCount > 0) {
        const QString count = QString::number(thread.unreadCount);
        const int height = caption.height() + 2;
        // Never narrower than high, so a short count sits in a circle. With a height of 18, a
        // count 5 pixels wide needs 17 and gets 18, while one of 21 pixels gets a pill of 33.
        const int width = std::max(height, caption.horizontalAdvance(count) + 12);
        g.badge = QRect(inner.right() - width + 1, g.time.bottom() + 6, width, height);
    }
    return g;
}

// Draws from back to front: background, divider, avatar, texts, badge. The painter is shared with
// the other rows, so save() and restore() must enclose every change to it.
void ThreadRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const SmsThread& thread = m_model.thread(index.row());
    const bool tile = m_style == Style::tile;
    // Light text means a dark theme. (The list's transparent background leaves no window colour to ask.)
    const bool dark = option.palette.text().color().lightness() > 128;
    const Geometry g = layout(option.rect, thread);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Selection is tested first, so a selected row keeps its tint under the pointer.
    if (m_model.isSelected(index.row())) {
        painter->fillRect(option.rect, AppColors::withOpacity(AppColors::brand(), dark ? 0.25 : 0.08));
    } else if (option.state & QStyle::State_MouseOver) {
        painter->fillRect(option.rect, AppColors::withOpacity(option.palette.text().color(), 0.04));
    }
    // Only compact rows are divided, and the last one has no line below it.
    if (!tile && index.row() + 1 < m_model.rowCount()) {
        painter->setPen(AppColors::withOpacity(option.palette.text().color(), 0.10));
        painter->drawLine(option.rect.left(), option.rect.bottom(), option.rect.right(), option.rect.bottom());
    }

    const QString name = ThreadListModel::titleOf(thread);
    // The name is dereferenced only when its trimmed text is not empty, which means the optional
    // holds a value. Otherwise the initials come from the raw number.
    const QString initials = Fmt::initials(
        thread.contactName.value_or(QString()).trimmed().isEmpty() ? thread.contactNumber : *thread.contactName);
    painter->setPen(Qt::NoPen);
    painter->setBrush(tile ? avatarColor(name) : AppColors::withOpacity(AppColors::brand(), dark ? 0.30 : 0.12));
    painter->drawEllipse(g.avatar);
    QFont avatarFont = Typography::strong();
    if (tile) {
        avatarFont.setPointSizeF(avatarFont.pointSizeF() * 1.25);
    }
    painter->setFont(avatarFont);
    painter->setPen(tile ? AppColors::onColor() : ThemeColors::of(ColorRole::Accent, dark));
    painter->drawText(g.avatar, Qt::AlignCenter, initials);

    const QColor text = option.palette.text().color();
    const QColor muted = dark ? ThemeColors::of(ColorRole::Muted, true) : AppColors::muted();
    painter->setFont(titleFont(thread.unreadCount > 0, tile));
    painter->setPen(text);
    painter->drawText(g.title, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(name, Qt::ElideRight, g.title.width()));
    if (!g.blocked.isEmpty()) {
        MaterialIcons::icon(u"block", AppColors::warning()).paint(painter, g.blocked);
    }
    painter->setFont(Typography::body());
    painter->setPen(muted);
    drawPreview(*painter, g.preview, previewOf(thread), tile ? 2 : 1);

    painter->setFont(Typography::caption());
    // Still drawn with the muted pen set for the preview.
    painter->drawText(g.time, Qt::AlignRight | Qt::AlignVCenter, Fmt::relative(thread.lastMessageAt, m_clock));
    if (!g.badge.isEmpty()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppColors::brand());
        const qreal radius = g.badge.height() / 2.0;
        painter->drawRoundedRect(g.badge, radius, radius);
        QFont badgeFont = Typography::caption();
        badgeFont.setBold(true);
        painter->setFont(badgeFont);
        painter->setPen(AppColors::onColor());
        painter->drawText(g.badge, Qt::AlignCenter, QString::number(thread.unreadCount));
    }
    painter->restore();
}

// The rectangles are computed again for the row under the pointer, as none are stored between
// calls. Anywhere but on the blocked icon a tip still showing is hidden. Returning true marks the
// event as handled.
bool ThreadRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip && index.isValid()) {
        const Geometry g = layout(option.rect, m_model.thread(index.row()));
        if (g.blocked.contains(event->pos())) {
            QToolTip::showText(event->globalPos(), QStringLiteral("Opted out of messages"), view, g.blocked);
            return true;
        }
    }
    QToolTip::hideText();
    return true;
}

}  // namespace zelmo
