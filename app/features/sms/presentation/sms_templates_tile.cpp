/*
 * Lays out one template as a row of text with two buttons at the right and turns presses into the
 * signals editRequested and deleteRequested. All is built once in the constructor from a copy of
 * the template; there is no setter, so a changed template needs a new tile.
 */
#include "features/sms/presentation/sms_templates_tile.h"

#include "features/sms/presentation/sms_templates_counter.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_pill.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/tile_button.h"
#include "shared/widgets/tile_name.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kWarningIcon = 18;

}  // namespace

// The labels and buttons are created without a parent and get this one when their layouts are
// joined to the row layout. The three optional marks keep their null pointers unless the template
// calls for them, so code using their getters must check.
SmsTemplatesTile::SmsTemplatesTile(const SmsTemplate& smsTemplate, QWidget* parent)
    : QWidget(parent),
      m_template(smsTemplate),
      m_name(new TileName(smsTemplate.name, smsTemplate.isActive)),
      m_counter(new PlainLabel(SmsTemplatesCounter::rowLine(smsTemplate.body))),
      m_edit(new TileButton(MaterialIcons::icon(u"edit", AppColors::muted()), QStringLiteral("Edit"))),
      m_delete(new TileButton(MaterialIcons::icon(u"delete", AppColors::muted()), QStringLiteral("Delete"))) {
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 8, 12);
    row->setSpacing(12);

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    // The name has the only stretch in the title line, so it takes the spare width and the pills
    // stay at their own size.
    title->addWidget(m_name, 1);
    title->addWidget(new AppPill(SmsTemplate::labelForCategory(smsTemplate.category), AppColors::info(), {}, true));
    if (smsTemplate.bookingCategoryName) {
        const QColor violet = AppColors::special();
        m_categoryPill =
            new AppPill(*smsTemplate.bookingCategoryName, violet, MaterialIcons::icon(u"event_available", violet), true);
        title->addWidget(m_categoryPill);
    }
    if (!smsTemplate.isActive) {
        m_inactive = new AppPill(QStringLiteral("Inactive"), AppColors::inactive(), {}, true);
        title->addWidget(m_inactive);
    }
    if (smsTemplate.needsOptOutLanguage()) {
        const QColor amber = AppColors::warning();
        m_warning = new IconView(MaterialIcons::icon(u"warning", amber), amber, kWarningIcon);
        m_warning->setToolTip(QStringLiteral("Promotional messages need STOP opt-out language to be deliverable in the US."));
        title->addWidget(m_warning);
    }
    title->addStretch(0);
    text->addLayout(title);

    auto* body = new ElidedLabel(smsTemplate.body, 2);
    text->addWidget(body);
    m_counter->setFont(Typography::caption());
    Typography::setMuted(m_counter);
    text->addWidget(m_counter);
    // The text column takes all spare width, which leaves the buttons at the right edge.
    row->addLayout(text, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_delete);
    row->addLayout(buttons);
    row->setAlignment(buttons, Qt::AlignTop);
    connect(m_edit, &QToolButton::clicked, this, &SmsTemplatesTile::editRequested);
    connect(m_delete, &QToolButton::clicked, this, &SmsTemplatesTile::deleteRequested);
}

// Qt sends the release to the widget that got the press, even when the pointer has left it, so the
// rect() test lets a user cancel by dragging off the row. Other mouse buttons don't edit. Presses
// on the two tool buttons are handled by those buttons, so Delete does not also open the editor.
void SmsTemplatesTile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit editRequested();
    }
    QWidget::mouseReleaseEvent(event);
}

}  // namespace zelmo
