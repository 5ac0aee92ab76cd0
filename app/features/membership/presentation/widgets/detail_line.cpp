/*
 * Lays out one row of two texts, the label muted and the value strong.
 */
#include "features/membership/presentation/widgets/detail_line.h"

#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>

namespace zelmo {

DetailLine::DetailLine(const QString& label, const QString& value, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(16);
    auto* labelText = new PlainLabel(label, this);
    Typography::setMuted(labelText);
    auto* valueText = new PlainLabel(value, this);
    valueText->setFont(Typography::strong());
    valueText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(labelText);
    // The stretch takes the spare width, which keeps the label at the left edge and pushes the
    // value to the right edge at whatever width the row gets.
    row->addStretch(1);
    row->addWidget(valueText);
}

}  // namespace zelmo
