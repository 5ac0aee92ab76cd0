/*
 * Draws one holiday as an icon, a name, a line of details and a remove button. The look is settled
 * once in the constructor from the holiday and the past flag, and a click on the button is passed
 * on through removeRequested.
 */
#include "features/routing/presentation/widgets/holiday_row.h"

#include "core/utils/formatters/fmt.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

const QColor kHolidayColour = AppColors::sms();  // purple

}  // namespace

// Joins the date, the scope and, for a past holiday, "Past". A past holiday without a phone number
// reads as its date followed by "  -  All numbers  -  Past".
QString HolidayRow::subtitle(const Holiday& holiday, bool past, const QString& numberText) {
    const QDate date = holiday.holidayDate.date();
    QStringList parts{Fmt::numericDate(date)};
    parts << (holiday.phoneNumberId ? numberText : QStringLiteral("All numbers"));
    if (past) {
        parts << QStringLiteral("Past");
    }
    // Drops empty parts, so a holiday tied to a number whose text is empty shows no dangling
    // separator.
    parts.removeAll(QString());
    return parts.join(QStringLiteral("  -  "));
}

// Keeps no reference to the holiday: its texts are copied into the labels, so later changes need a
// new row. A holiday without a name shows as "Holiday".
HolidayRow::HolidayRow(const Holiday& holiday, bool past, const QString& numberText, QWidget* parent)
    : QWidget(parent), m_remove(new QToolButton) {
    auto* icon = new QLabel;
    // The size is 22 by 22 in logical pixels; passing the device pixel ratio keeps the icon sharp
    // on high-density screens.
    icon->setPixmap(MaterialIcons::icon(u"event_busy", past ? AppColors::inactive() : kHolidayColour)
                        .pixmap(QSize(22, 22), devicePixelRatioF()));
    // One line each, cut to the row's width (whole in the tool tip), so the remove button stays in it.
    auto* name = new ElidedLabel(holiday.name.value_or(QStringLiteral("Holiday")));
    name->setFont(Typography::strong());
    auto* details = new ElidedLabel(subtitle(holiday, past, numberText));
    details->setFont(Typography::caption());
    Typography::setMuted(details);
    // Greys the name to match the icon; the details are muted for past and coming holidays alike.
    if (past) {
        Typography::setTextColor(name, AppColors::inactive());
    }
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(name);
    text->addWidget(details);

    m_remove->setIcon(MaterialIcons::icon(u"close", AppColors::muted()));
    m_remove->setAutoRaise(true);
    m_remove->setToolTip(QStringLiteral("Remove"));
    m_remove->setAccessibleName(QStringLiteral("Remove"));
    m_remove->setCursor(Qt::PointingHandCursor);
    connect(m_remove, &QToolButton::clicked, this, &HolidayRow::removeRequested);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 8, 10);
    row->setSpacing(14);
    row->addWidget(icon);
    // The stretch gives the text all the spare width, which keeps the remove button at the right
    // edge.
    row->addLayout(text, 1);
    row->addWidget(m_remove);
}

}  // namespace zelmo
