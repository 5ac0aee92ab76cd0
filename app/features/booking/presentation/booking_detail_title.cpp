/*
 * Lays out the detail's heading once, in the constructor, from the booking passed in. It has no
 * way to update: the panel builds a new title whenever the booking is redrawn.
 */
#include "features/booking/presentation/booking_detail_title.h"

#include "shared/widgets/app_pill.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zelmo {

BookingDetailTitle::BookingDetailTitle(const Booking& booking, QWidget* parent) : QWidget(parent) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto* bar = new QFrame;
    bar->setFixedSize(4, 40);
    // The radius is half the bar's width of 4, which rounds its ends completely.
    bar->setStyleSheet(QStringLiteral("QFrame { background: %1; border-radius: 2px; }").arg(booking.categoryColor.name()));
    line->addWidget(bar);

    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* name = new PlainLabel(booking.name);
    name->setFont(Typography::headline());
    name->setWordWrap(true);
    names->addWidget(name);
    auto* caption = new PlainLabel(booking.reference + QStringLiteral("  -  ") + booking.categoryName.value_or(QString()));
    caption->setFont(Typography::caption());
    Typography::setMuted(caption);
    names->addWidget(caption);
    // The stretch gives the names all spare width, which pushes the pill to the right edge.
    line->addLayout(names, 1);

    const BookingStatus status = booking.bookingStatus;
    // Aligned to the top so that the pill stays beside the first line when a long name wraps.
    line->addWidget(new AppPill(status.label(), status.color(), MaterialIcons::icon(status.icon(), status.color())), 0, Qt::AlignTop);
}

}  // namespace zelmo
