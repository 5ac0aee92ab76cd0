/*
 * Lays out one booking category as a row of coloured tag, name above usage count, and three
 * buttons on the right. The constructor builds everything from the category and count it is given,
 * and nothing here updates them later, so a changed category or count needs a new tile. Button
 * clicks are passed on as the tile's own signals, which carry no data; a receiver that needs the
 * category takes it from category().
 */
#include "features/booking/presentation/booking_category_tile.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_pill.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/tile_button.h"
#include "shared/widgets/tile_name.h"
#include "shared/widgets/tinted_box.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kTagBox = 36;
constexpr int kTagIcon = 18;

}  // namespace

QString BookingCategoryTile::usageText(qint64 bookings) {
    if (bookings == 0) {
        return QStringLiteral("No bookings yet");
    }
    return QString::number(bookings) + QStringLiteral(" booking") + (bookings == 1 ? QString() : QStringLiteral("s"));
}

// The widgets are made here without a parent; adding them to the layouts below hands them to the
// tile, which then deletes them. The toggle's icon shows the present state while its text names
// what a press does: an active category has "toggle_on" with "Deactivate".
BookingCategoryTile::BookingCategoryTile(const BookingCategory& category, qint64 bookings, QWidget* parent)
    : QWidget(parent),
      m_category(category),
      m_name(new TileName(category.name, category.isActive)),
      m_usage(new PlainLabel(usageText(bookings))),
      m_toggle(category.isActive
                   ? new TileButton(MaterialIcons::icon(u"toggle_on", AppColors::success()), QStringLiteral("Deactivate"))
                   : new TileButton(MaterialIcons::icon(u"toggle_off", AppColors::inactive()), QStringLiteral("Reactivate"))),
      m_edit(new TileButton(MaterialIcons::icon(u"edit", AppColors::muted()), QStringLiteral("Edit"))),
      m_delete(new TileButton(MaterialIcons::icon(u"delete", AppColors::muted()), QStringLiteral("Delete"))) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 8, 10);
    row->setSpacing(12);

    auto* tag = new TintedBox(TintedBox::Tint{category.color, 0.12, 0.45, 8});
    tag->setFixedSize(kTagBox, kTagBox);
    auto* tagLayout = new QVBoxLayout(tag);
    tagLayout->setContentsMargins(0, 0, 0, 0);
    tagLayout->addWidget(new IconView(MaterialIcons::icon(u"sell"), category.color, kTagIcon), 0, Qt::AlignCenter);
    row->addWidget(tag);

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    // The name has the only stretch in its row, so it takes the spare width and the pill after it
    // keeps its natural size.
    nameRow->addWidget(m_name, 1);
    if (!category.isActive) {
        m_inactive = new AppPill(QStringLiteral("Inactive"), AppColors::inactive(), {}, true);
        nameRow->addWidget(m_inactive);
    }
    nameRow->addStretch(0);
    text->addLayout(nameRow);
    m_usage->setFont(Typography::caption());
    Typography::setMuted(m_usage);
    text->addWidget(m_usage);
    // Stretch goes to the text column alone, which holds the buttons against the right edge
    // whatever the name's length.
    row->addLayout(text, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    buttons->addWidget(m_toggle);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_delete);
    row->addLayout(buttons);
    // The clicked signals carry a checked flag that the tile's signals do not take; Qt drops it in
    // these connections.
    connect(m_toggle, &QToolButton::clicked, this, &BookingCategoryTile::toggleRequested);
    connect(m_edit, &QToolButton::clicked, this, &BookingCategoryTile::editRequested);
    connect(m_delete, &QToolButton::clicked, this, &BookingCategoryTile::deleteRequested);
}

}  // namespace zelmo
