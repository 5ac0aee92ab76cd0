/*
 * Builds a row with the title and subtitle stacked on the left and the switch on the right. The
 * constructor ends in setSubtitle(), so the first subtitle follows the same rule as later ones.
 */
#include "shared/widgets/switch_row.h"

#include "shared/widgets/app_switch.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zelmo {

SwitchRow::SwitchRow(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent), m_subtitle(new PlainLabel({}, this)), m_switch(new AppSwitch(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* titleLabel = new PlainLabel(title, this);
    titleLabel->setFont(Typography::strong());
    text->addWidget(titleLabel);
    m_subtitle->setFont(Typography::caption());
    m_subtitle->setWordWrap(true);
    Typography::setMuted(m_subtitle);
    text->addWidget(m_subtitle);
    // Stretch 1 against the switch's 0 gives the text all spare width.
    row->addLayout(text, 1);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    setSubtitle(subtitle);
}

void SwitchRow::setSubtitle(const QString& subtitle) {
    m_subtitle->setText(subtitle);
    // Hidden, an empty subtitle takes no height in the layout.
    m_subtitle->setVisible(!subtitle.isEmpty());
}

}  // namespace zelmo
