/*
 * Fills a two-column grid with a booking's details, once, at construction. Values pass through
 * text(), which turns missing ones into "--", and then through one of two addRow() forms: the
 * string form wraps the text in a label and hands it to the widget form, which places caption and
 * value. The row counter moves on only when a row is added, so optional rows leave no gap.
 */
#include "features/booking/presentation/booking_detail_grid.h"

#include "core/utils/formatters/fmt.h"
#include "features/softphone/presentation/phone_controls/phone_number_chip.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QGridLayout>
#include <QStringList>

namespace zelmo {
namespace {

// Joins only the parts that are present, so no stray separator appears: age 30 with no LT type and
// country "Malta" gives "30 / Malta". With nothing present the result is empty, which text() then
// shows as "--".
QString ageLtCountry(const Booking& booking) {
    QStringList parts;
    if (booking.age) {
        parts << QString::number(*booking.age);
    }
    for (const std::optional<QString>& part : {booking.ltType, booking.country}) {
        if (part && !part->isEmpty()) {
            parts << *part;
        }
    }
    return parts.join(QStringLiteral(" / "));
}

}  // namespace

BookingDetailGrid::BookingDetailGrid(state::ProviderContainer& container, routing::Router& router,
                                     const Booking& booking, int labelWidth, QWidget* parent)
    : QWidget(parent), m_grid(new QGridLayout(this)), m_labelWidth(labelWidth) {
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(8);
    m_grid->setColumnMinimumWidth(0, m_labelWidth);
    m_grid->setColumnStretch(1, 1);

    PhoneNumberChip::Options chip;
    chip.label = booking.numberNote;
    chip.compact = true;
    // The E.164 form is preferred; a missing or empty one falls back to the number as stored in
    // the booking.
    const QString number = booking.numberE164 && !booking.numberE164->isEmpty() ? *booking.numberE164 : booking.number;
    addRow(QStringLiteral("Number"), new PhoneNumberChip(container, router, number, chip), Qt::AlignTop | Qt::AlignLeft);
    addRow(QStringLiteral("Email"), text(booking.email));
    addRow(QStringLiteral("Schedule"), booking.scheduleLabel());
    addRow(QStringLiteral("Age / LT / Country"), text(ageLtCountry(booking)));
    addRow(QStringLiteral("Civil status"), text(booking.civilStatus));
    addRow(QStringLiteral("Leads source"), text(booking.leadsSource));
    addRow(QStringLiteral("Dialer"), text(booking.dialer));
    addRow(QStringLiteral("Agent"), text(booking.agentName));
    // The relative time is worked out once against the clock read here, so it does not advance
    // while the grid stays open.
    if (booking.confirmedByName) {
        const Clock& clock = *container.read(uiClockProvider);
        addRow(QStringLiteral("Confirmed by"), *booking.confirmedByName + QLatin1Char(' ') + Fmt::relative(booking.confirmedAt, clock));
    }
    // Tests for presence, not for content: remarks that are present but empty still get a row,
    // reading "--".
    if (booking.remarks) {
        addRow(QStringLiteral("Remarks"), text(booking.remarks));
    }
}

QString BookingDetailGrid::text(const std::optional<QString>& value) {
    return value && !value->isEmpty() ? *value : QStringLiteral("--");
}

void BookingDetailGrid::addRow(const QString& label, QWidget* value, Qt::Alignment alignment) {
    const int row = m_rows++;
    auto* caption = new PlainLabel(label, this);
    Typography::setMuted(caption);
    // The same width as the column's minimum, so a long caption wraps instead of pushing the
    // values to the right.
    caption->setFixedWidth(m_labelWidth);
    caption->setWordWrap(true);
    m_grid->addWidget(caption, row, 0, Qt::AlignTop | Qt::AlignLeft);
    m_grid->addWidget(value, row, 1, alignment);
}

void BookingDetailGrid::addRow(const QString& label, const QString& value) {
    auto* shown = new PlainLabel(value, this);
    shown->setWordWrap(true);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long word (an e-mail address) is cut rather than widening the panel past the window.
    shown->setMinimumWidth(1);
    // With no horizontal flag the label fills the column's width, which gives the word wrap its
    // room; the chip above is aligned left and keeps its own size.
    addRow(label, shown, Qt::AlignTop);
}

}  // namespace zelmo
