/*
 * Paints a recordings row directly from its prepared tile and answers tooltip requests for the
 * play button. paint() works inwards from both edges: badge on the left, button and age on the
 * right, and the title and details in the width left over. playButtonRect() is the single source
 * of the button's place, shared by painting and the tooltip test. Rows are looked up in m_model by
 * index.row(), so the view must show that model itself, not a sorted or filtered proxy, and the
 * model must outlive the delegate.
 */
#include "features/calls/presentation/recording_tile_delegate.h"

#include "features/calls/presentation/recording_tile_model.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_tool_tip.h"
#include "shared/widgets/typography.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace zelmo {
namespace {

constexpr int kEdge = 16;
constexpr int kGap = 14;
constexpr int kArrow = 14;
constexpr int kBadgeIcon = 18;
constexpr int kButtonIcon = 20;

}  // namespace

RecordingTileDelegate::RecordingTileDelegate(const RecordingTileModel& model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model) {}

QSize RecordingTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return {320, kRowHeight}; }

QRect RecordingTileDelegate::playButtonRect(const QRect& row) {
    // QRect::right() and center() count whole pixels, hence the added ones. For a row of 400 by 68
    // at the origin, right() is 399 and the centre's y is 33, so the button starts at (350, 17),
    // leaving 16 pixels to its right and 17 above and below.
    return {row.right() - kEdge - kButton + 1, row.center().y() - kButton / 2 + 1, kButton, kButton};
}

void RecordingTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const RecordingTile& tile = m_model.tile(index.row());
    const QPalette& palette = option.palette;
    const QRect row = option.rect;
    // The view uses one painter for many rows, so pen, brush, font and hints are put back at the
    // end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_MouseOver && tile.playable) {
        painter->fillRect(row, AppColors::withOpacity(palette.color(QPalette::Text), 0.04));
    }
    // The last row gets no dividing line.
    if (index.row() + 1 < m_model.rowCount()) {
        painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), palette.color(QPalette::Mid));
    }

    const QColor tone = tile.playable ? AppColors::brand() : AppColors::inactive();
    const QPoint badgeCentre(row.left() + kEdge + kBadgeRadius, row.center().y() + 1);
    painter->setPen(Qt::NoPen);
    painter->setBrush(AppColors::withOpacity(tone, 0.12));
    painter->drawEllipse(badgeCentre, kBadgeRadius, kBadgeRadius);
    const QIcon badge = MaterialIcons::icon(tile.playable ? u"play_arrow" : u"block", tone);
    badge.paint(painter, QRect(badgeCentre - QPoint(kBadgeIcon / 2, kBadgeIcon / 2), QSize(kBadgeIcon, kBadgeIcon)));

    const QRect button = playButtonRect(row);
    const QFont caption = Typography::caption();
    const QFontMetrics captionMetrics(caption);
    const int ageWidth = captionMetrics.horizontalAdvance(tile.age);
    const QRect age(button.left() - 10 - ageWidth, row.top(), ageWidth, row.height());
    painter->setFont(caption);
    painter->setPen(palette.color(QPalette::PlaceholderText));
    painter->drawText(age, Qt::AlignVCenter | Qt::AlignRight, tile.age);

    const QColor buttonTone = tile.playable ? AppColors::brand() : AppColors::withOpacity(AppColors::inactive(), 0.6);
    MaterialIcons::icon(u"play_arrow", buttonTone)
        .paint(painter, QRect(button.center() - QPoint(kButtonIcon / 2 - 1, kButtonIcon / 2 - 1), QSize(kButtonIcon, kButtonIcon)));

    const int textLeft = badgeCentre.x() + kBadgeRadius + kGap;
    // In that same row, an age 60 pixels wide starts at 280 and the text at 66, which leaves 280 -
    // 16 - 66 = 198 pixels for the title and details.
    const QRect text(textLeft, row.top(), age.left() - 16 - textLeft, row.height());
    QFont strong = option.font;
    strong.setWeight(QFont::DemiBold);
    const QFontMetrics strongMetrics(strong);
    const int block = strongMetrics.height() + 3 + captionMetrics.height();
    const int top = row.center().y() - block / 2 + 1;
    // Room for the arrow is set aside before eliding: 198 - 20 = 178 pixels for the title. The
    // arrow follows the title as drawn, so even after a fully elided one it ends within the 198.
    const int titleRoom = text.width() - (tile.inbound ? kArrow + 6 : 0);
    // A very narrow row can make the room negative, so eliding is given at least zero.
    const QString title = strongMetrics.elidedText(tile.title, Qt::ElideRight, std::max(0, titleRoom));
    painter->setFont(strong);
    painter->setPen(palette.color(QPalette::Text));
    painter->drawText(QRect(text.left(), top, titleRoom, strongMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    if (tile.inbound) {
        const int arrowLeft = text.left() + strongMetrics.horizontalAdvance(title) + 6;
        MaterialIcons::icon(*tile.inbound ? u"call_received" : u"call_made",
                             AppColors::inactive())
            .paint(painter, QRect(arrowLeft, top + (strongMetrics.height() - kArrow) / 2, kArrow, kArrow));
    }
    painter->setFont(caption);
    // Any note gets the warning colour, also on a recording that can still be played. Being last
    // in the details, the note is the first part lost when the line is elided.
    painter->setPen(tile.note ? AppColors::warning() : AppColors::muted());
    painter->drawText(QRect(text.left(), top + strongMetrics.height() + 3, text.width(), captionMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      captionMetrics.elidedText(tile.subtitle, Qt::ElideRight, std::max(0, text.width())));
    painter->restore();
}

bool RecordingTileDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !index.isValid()) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    // The button is painted, not a widget, so its area is tested by hand against the same
    // rectangle.
    const QRect button = playButtonRect(option.rect);
    const QString tip = m_model.tile(index.row()).playToolTip();
    if (button.contains(event->pos()) && !tip.isEmpty()) {
        QToolTip::showText(event->globalPos(), plainToolTip(tip), view, button);
    } else {
        QToolTip::hideText();
    }
    // Counted as handled even when nothing is shown, so the tooltip request goes no further.
    return true;
}

}  // namespace zelmo
