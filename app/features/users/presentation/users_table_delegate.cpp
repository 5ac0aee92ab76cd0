/*
 * Draws the name and softphone columns of the users table and leaves the other columns to the base
 * delegate. The softphone cell's text acts as its state, and painting, clicks and tooltips each
 * branch on it, so a new state has to be handled in all three. Painting and hit testing take the
 * buttons' places from the same functions, softphoneButtonRect and provisionRect, which keeps the
 * pressable area under what is drawn. Clicks leave as signals with the model index.
 */
#include "features/users/presentation/users_table_delegate.h"

#include "core/theme/icon_size.h"

#include "core/theme/theme_colors.h"
#include "core/utils/formatters/fmt.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/avatar_pictures.h"
#include "shared/widgets/data_table_model.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/pill_painter.h"
#include "shared/widgets/typography.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace zelmo {
namespace {

constexpr int kAvatarGap = 10;

QString provisionLabel() { return QStringLiteral("Provision"); }

// Measures with the same semi-bold body font that paintSoftphone draws with; a different font
// there would cut the label or misplace the click area. The label starts IconSize::small + 8 from
// the left, which leaves 10 pixels after it. A narrow column clips the width to the content.
QRect provisionRect(const QRect& content) {
    QFont font = Typography::body();
    font.setWeight(QFont::DemiBold);
    const int width = IconSize::small + 6 + QFontMetrics(font).horizontalAdvance(provisionLabel()) + 12;
    return {content.left(), content.center().y() - 14, qMin(width, content.width()), 28};
}

}  // namespace

UsersTableDelegate::UsersTableDelegate(const DataTableModel& model, int nameColumn, int softphoneColumn, QObject* parent)
    : DataTableDelegate(model, parent), m_rows(model), m_nameColumn(nameColumn), m_softphoneColumn(softphoneColumn) {}

void UsersTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (index.column() != m_nameColumn && index.column() != m_softphoneColumn) {
        DataTableDelegate::paint(painter, option, index);
        return;
    }
    // The painter is shared with the other cells, so pen, brush, font and render hint must be
    // restored.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    paintBackground(*painter, option);
    if (index.column() == m_nameColumn) {
        paintName(*painter, option, index);
    } else {
        paintSoftphone(*painter, option, index);
    }
    painter->restore();
}

// Moves the name's text right of the avatar by 2 * 15 + 10 = 40 pixels; paintName lays out both
// lines in this rectangle.
QRect UsersTableDelegate::textRect(const QRect& cell, const QModelIndex& index) const {
    const QRect area = DataTableDelegate::textRect(cell, index);
    return index.column() == m_nameColumn ? area.adjusted(2 * kAvatarRadius + kAvatarGap, 0, 0, 0) : area;
}

void UsersTableDelegate::paintName(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const DataCell& cell = m_rows.cell(index);
    const QRect area = contentRect(option.rect, index);
    const QRect avatar(area.left(), area.center().y() - kAvatarRadius, 2 * kAvatarRadius, 2 * kAvatarRadius);
    // A row without an address gives an empty string here, and then no picture is requested.
    const QString url = m_avatarUrls.value(m_rows.row(index.row()).key);
    // Only rows on screen are painted, so only their pictures are fetched; until one arrives (or when
    // it cannot) the initials show.
    const std::optional<QPixmap> picture =
        url.isEmpty() ? std::nullopt : AvatarPictures::instance().disc(url, avatar.width(), painter.device()->devicePixelRatioF());
    if (picture) {
        painter.drawPixmap(avatar.topLeft(), *picture);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ThemeColors::tint(Tone::Accent));
        painter.drawEllipse(avatar);
        QFont initials = Typography::caption();
        initials.setBold(true);
        painter.setFont(initials);
        painter.setPen(AppColors::brand());
        painter.drawText(avatar, Qt::AlignCenter, Fmt::initials(cell.text));
    }
    // QRect::right() is the last pixel inside, so for an avatar at 0 to 29 the dot covers 21 to
    // 30, one pixel past the edge.
    const QRect dot(avatar.right() - kPresenceDot + 2, avatar.bottom() - kPresenceDot + 2, kPresenceDot, kPresenceDot);
    // The ring in the table's base colour sets the dot off from the picture.
    painter.setPen(QPen(option.palette.color(QPalette::Base), 1.5));
    painter.setBrush(cell.color);
    painter.drawEllipse(dot);

    const QRect text = textRect(option.rect, index);
    QFont strong = option.font;
    strong.setWeight(QFont::DemiBold);
    const QFontMetrics strongMetrics(strong);
    const QFont small = Typography::caption();
    const QFontMetrics smallMetrics(small);
    const int height = strongMetrics.height() + 2 + smallMetrics.height();
    // Both lines are centred as one block: with heights 17 and 14 the block is 33 high and the
    // first line starts 15 above the centre.
    const QRect first(text.left(), text.center().y() - height / 2 + 1, text.width(), strongMetrics.height());
    painter.setFont(strong);
    painter.setPen(option.palette.color(QPalette::Text));
    painter.drawText(first, int(Qt::AlignLeft | Qt::AlignVCenter), strongMetrics.elidedText(cell.text, Qt::ElideRight, text.width()));
    // bottom() is one less than top plus height, so adding 3 leaves the 2 pixel gap counted in the
    // height.
    const QRect second(text.left(), first.bottom() + 3, text.width(), smallMetrics.height());
    painter.setFont(small);
    painter.setPen(AppColors::muted());
    painter.drawText(second, int(Qt::AlignLeft | Qt::AlignVCenter), smallMetrics.elidedText(cell.secondary, Qt::ElideRight, text.width()));
}

void UsersTableDelegate::paintSoftphone(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const DataCell& cell = m_rows.cell(index);
    const QRect area = contentRect(option.rect, index);
    if (cell.text == kBusy) {
        // One pixel smaller on each side, so that the 2 pixel pen stays within kSpinner.
        const QRectF spinner(area.left() + 1, area.center().y() - kSpinner / 2 + 1, kSpinner - 2, kSpinner - 2);
        painter.setPen(QPen(AppColors::withOpacity(AppColors::brand(), 0.2), 2));
        painter.drawEllipse(spinner);
        painter.setPen(QPen(AppColors::brand(), 2, Qt::SolidLine, Qt::RoundCap));
        // Angles are in sixteenths of a degree: the arc starts at twelve o'clock and runs 100
        // degrees clockwise.
        painter.drawArc(spinner, 90 * 16, -100 * 16);
        return;
    }
    if (cell.text == kReady) {
        const PillPainter pill(QStringLiteral("Ready"), AppColors::success(), MaterialIcons::icon(u"headset_mic", AppColors::success()),
                               true);
        pill.paint(painter, area, Qt::AlignLeft | Qt::AlignVCenter);
        const QRect more = softphoneButtonRect(option.rect, index);
        MaterialIcons::icon(u"more_vert", AppColors::muted())
            .paint(&painter, more.adjusted((kMoreButton - IconSize::small) / 2, (kMoreButton - IconSize::small) / 2, -(kMoreButton - IconSize::small) / 2,
                                           -(kMoreButton - IconSize::small) / 2));
        return;
    }
    // Any text other than the two states, the empty one included, ends here.
    const QRect button = provisionRect(area);
    const QColor amber = AppColors::warning();
    MaterialIcons::icon(u"link", amber).paint(&painter, QRect(button.left() + 2, button.center().y() - IconSize::small / 2, IconSize::small, IconSize::small));
    QFont font = Typography::body();
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(amber);
    painter.drawText(button.adjusted(IconSize::small + 8, 0, 0, 0), int(Qt::AlignLeft | Qt::AlignVCenter), provisionLabel());
}

// Compares exactly with the trimmed addresses from setUsers, walking through all rows' values.
bool UsersTableDelegate::hasAvatarUrl(const QString& url) const {
    return std::any_of(m_avatarUrls.cbegin(), m_avatarUrls.cend(), [&url](const QString& own) { return own == url; });
}

// The "more" button follows the pill, whose width is measured without an icon, hence the added
// IconSize::small + 4. qMin keeps it inside a narrow column: with a content right edge of 115 it
// starts at 91 at the latest. A busy cell would get the Provision rectangle, so callers rule that
// state out first.
QRect UsersTableDelegate::softphoneButtonRect(const QRect& cell, const QModelIndex& index) const {
    const QRect area = contentRect(cell, index);
    if (m_rows.cell(index).text == kReady) {
        const int left = area.left() + PillPainter(QStringLiteral("Ready"), AppColors::success(), QIcon(), true).size().width() + IconSize::small + 4;
        return {qMin(left, area.right() - kMoreButton), area.center().y() - kMoreButton / 2, kMoreButton, kMoreButton};
    }
    return provisionRect(area);
}

bool UsersTableDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
    if (index.column() != m_softphoneColumn) {
        return DataTableDelegate::editorEvent(event, model, option, index);
    }
    // Buttons act on release. A press is reported as handled, while a busy cell ignores the
    // release, so no second request can start from it.
    if (event->type() != QEvent::MouseButtonRelease || m_rows.cell(index).text == kBusy) {
        return event->type() == QEvent::MouseButtonPress;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    // The mouse position and option.rect are both in viewport coordinates; the global position is
    // needed only to place the menu.
    if (mouse->button() != Qt::LeftButton || !softphoneButtonRect(option.rect, index).contains(mouse->position().toPoint())) {
        return false;
    }
    if (m_rows.cell(index).text == kReady) {
        emit softphoneMenuClicked(index, mouse->globalPosition().toPoint());
    } else {
        emit provisionClicked(index);
    }
    return true;
}

// A cell that is not ready gets no tip, and returning true keeps the base from showing the one
// rowOf stored in it.
bool UsersTableDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
    if (index.column() != m_softphoneColumn || event->type() != QEvent::ToolTip) {
        return DataTableDelegate::helpEvent(event, view, option, index);
    }
    const DataCell& cell = m_rows.cell(index);
    QString tip;
    if (cell.text == kReady) {
        tip = softphoneButtonRect(option.rect, index).contains(event->pos()) ? QStringLiteral("Re-provision or revoke") : cell.toolTip;
    }
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    // QToolTip would render text that looks like markup, so the conversion makes a SIP user name
    // appear as typed.
    QToolTip::showText(event->globalPos(), Qt::convertFromPlainText(tip), view);
    return true;
}

}  // namespace zelmo
